/*
 * Builds the program's cipher from its key file before main and offers it as a closure that turns
 * values into hexadecimal ciphertext and back.
 */
#include "support/passwordTransform.h"

#include "support/hexText.h"
#include "support/programKey.h"

namespace {

passwordCipher makeCipher() {
    programKey key = loadProgramKey(programKeyPath());
    return passwordCipher(key.bytes);
}

clFunction<std::string, std::pair<std::string, std::string>>
    passwordTransformClosure(passwordTransform);

} // namespace

const passwordCipher passwordCipherInstance = makeCipher();

std::string passwordTransform(std::pair<std::string, std::string> operationAndValue) {
    if (operationAndValue.first == "encrypt-password") {
        // Hexadecimal keeps the ciphertext's arbitrary bytes as plain text in the stored value.
        return hexEncode(passwordCipherInstance.encrypt(operationAndValue.second));
    }
    if (operationAndValue.first == "decrypt-password") {
        return passwordCipherInstance.decrypt(hexDecode(operationAndValue.second));
    }
    return operationAndValue.second;
}

transformClosure* const passwordTransformer = &passwordTransformClosure;
