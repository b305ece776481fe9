#pragma once

#include <exception>
#include <list>
#include <map>
#include <string>

// Replaces variables in a text: "$c" names the one-character variable c, "${name}" the variable
// name. Values come from an exchangeable source; a value is never scanned again.

// Malformed texts and variables that no source defines.
class varSubstException : public std::exception {};

class varSubstitution {
public:
    virtual std::string lookup(const std::string& name) = 0;
    virtual std::string lookup(char name) = 0;
    virtual ~varSubstitution() {}
};

class varSubst {
public:
    virtual void apply(std::string& text) = 0;
    virtual ~varSubst() {}
};

class varSubstFn : public varSubst {
public:
    // Takes ownership of the source.
    explicit varSubstFn(varSubstitution* source);
    ~varSubstFn() override;
    varSubstFn(const varSubstFn&) = delete;
    varSubstFn& operator=(const varSubstFn&) = delete;

    // Substitutes in place. Throws varSubstException for an unknown variable or for a text that
    // ends inside a variable; what was substituted before that point stays substituted.
    void apply(std::string& text) override;

private:
    varSubstitution* source;
};

// Values from a map the caller keeps alive.
class varSubstitutionMap : public varSubstitution {
public:
    explicit varSubstitutionMap(const std::map<std::string, std::string>* v) : variables(v) {}
    std::string lookup(const std::string& name) override;
    std::string lookup(char name) override;

private:
    const std::map<std::string, std::string>* variables;
};

// Never fails: shows unknown names in angle brackets, so that they stay visible.
class varSubstitutionUnknown : public varSubstitution {
public:
    std::string lookup(const std::string& name) override;
    std::string lookup(char name) override;
};

// Asks its sources in order; the first that knows the name answers.
class varSubstitutionChain : public varSubstitution {
public:
    varSubstitutionChain() {}
    ~varSubstitutionChain() override;
    varSubstitutionChain(const varSubstitutionChain&) = delete;
    varSubstitutionChain& operator=(const varSubstitutionChain&) = delete;

    // Asks the source without owning it.
    void add(varSubstitution* source);
    // Asks the source and deletes it with the chain.
    void addOwned(varSubstitution* source);

    std::string lookup(const std::string& name) override;
    std::string lookup(char name) override;

private:
    template <typename Key> std::string ask(const Key& name);

    std::list<varSubstitution*> entries;
    std::list<varSubstitution*> owned;
};
