/*
 * Expands "$c" and "${name}" in place: apply scans the text in three states and asks its owned
 * source for each value. Sources answer or throw varSubstException; a chain asks its entries in
 * order of adding and moves on only after that exception.
 */
#include "support/varSubst.h"

varSubstFn::varSubstFn(varSubstitution* s) : source(s) {}

varSubstFn::~varSubstFn() {
    delete source;
}

void varSubstFn::apply(std::string& text) {
    enum { plain, afterDollar, insideBraces } state = plain;
    std::string::size_type start = 0;
    std::string name;
    std::string::size_type i = 0;
    while (i < text.size()) {
        char c = text[i];
        switch (state) {
        case plain:
            if (c == '$') {
                start = i;
                name.clear();
                state = afterDollar;
            }
            ++i;
            break;
        case afterDollar:
            if (c == '{') {
                state = insideBraces;
                ++i;
            } else {
                // Any character after $ is a one-character name, '$' included: "a$xb" with x as
                // "12" becomes "a12b", and i goes to 3, past the value.
                std::string value = source->lookup(c);
                text.replace(start, 2, value);
                i = start + value.size();
                state = plain;
            }
            break;
        case insideBraces:
            if (c == '}') {
                std::string value = source->lookup(name);
                // Removes from the $ to the }, so "${ab}" at 0 replaces 5 characters; "${}" looks
                // up the empty name.
                text.replace(start, i - start + 1, value);
                i = start + value.size();
                state = plain;
            } else {
                name += c;
                ++i;
            }
            break;
        }
    }
    // A text ending in "$" or inside an open "${" ends outside plain.
    if (state != plain) {
        throw varSubstException();
    }
}

std::string varSubstitutionMap::lookup(const std::string& name) {
    auto found = variables->find(name);
    if (found == variables->end()) {
        throw varSubstException();
    }
    return found->second;
}

std::string varSubstitutionMap::lookup(char name) {
    // A one-character name shares the map entry of its string: "$c" and "${c}" find the same
    // value.
    return lookup(std::string(1, name));
}

std::string varSubstitutionUnknown::lookup(const std::string& name) {
    return "<" + name + ">";
}

std::string varSubstitutionUnknown::lookup(char name) {
    return lookup(std::string(1, name));
}

varSubstitutionChain::~varSubstitutionChain() {
    // Only sources given to addOwned are deleted; those from add stay the caller's.
    for (varSubstitution* source : owned) {
        delete source;
    }
}

void varSubstitutionChain::add(varSubstitution* source) {
    entries.push_back(source);
}

void varSubstitutionChain::addOwned(varSubstitution* source) {
    owned.push_back(source);
    add(source);
}

template <typename Key> std::string varSubstitutionChain::ask(const Key& name) {
    for (varSubstitution* source : entries) {
        try {
            return source->lookup(name);
        } catch (varSubstException&) {
            // Not this source's name: ask the next one.
        }
    }
    throw varSubstException();
}

std::string varSubstitutionChain::lookup(const std::string& name) {
    return ask(name);
}

std::string varSubstitutionChain::lookup(char name) {
    return ask(name);
}
