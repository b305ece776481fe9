#pragma once

#include "support/closure.h"
#include "support/passwordCipher.h"

#include <string>
#include <utility>

typedef closure<std::string, std::pair<std::string, std::string>> transformClosure;

// The program's one cipher, built before main from the program key.
extern const passwordCipher passwordCipherInstance;

// "encrypt-password" and "decrypt-password" on a value; any other operation leaves it unchanged.
std::string passwordTransform(std::pair<std::string, std::string> operationAndValue);

// What each program hands to its XML configuration for the load and store passes.
extern transformClosure* const passwordTransformer;
