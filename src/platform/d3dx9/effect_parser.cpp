#include "platform/d3dx9/effect_parser.h"

#include <cctype>
#include <strings.h>

namespace {

bool SameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool IsNameStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

struct ParameterType {
    const char* name;
    EffectParameterKind kind;
};

constexpr ParameterType kParameterTypes[] = {
    {"texture", EffectParameterKind::Texture},   {"texture2D", EffectParameterKind::Texture},
    {"texture3D", EffectParameterKind::Texture}, {"textureCUBE", EffectParameterKind::Texture},
    {"matrix", EffectParameterKind::Matrix},
};

class Parser {
public:
    Parser(std::string_view text, std::string* error) : text_(text), error_(error) {}

    bool ParseFile(EffectText* effect)
    {
        while (SkipSpace()) {
            if (AtEnd()) {
                return true;
            }
            std::string word;
            if (!ReadName(&word, "a parameter type or 'technique'")) {
                return false;
            }
            if (word == "technique") {
                EffectTechniqueText technique;
                if (!ParseTechnique(*effect, &technique)) {
                    return false;
                }
                effect->techniques.push_back(std::move(technique));
            } else if (!ParseParameter(word, effect)) {
                return false;
            }
        }
        return false;
    }

private:
    bool ParseParameter(const std::string& type, EffectText* effect)
    {
        const ParameterType* known = nullptr;
        for (const ParameterType& candidate : kParameterTypes) {
            if (SameNoCase(type, candidate.name)) {
                known = &candidate;
            }
        }
        if (known == nullptr) {
            return Fail("unsupported parameter type '" + type + "'");
        }
        EffectParameter parameter{type, {}, known->kind};
        if (!ReadName(&parameter.name, "a parameter name") || !Expect(';')) {
            return false;
        }
        if (effect->FindParameter(parameter.name) != nullptr) {
            return Fail("parameter '" + parameter.name + "' declared twice");
        }
        effect->parameters.push_back(std::move(parameter));
        return true;
    }

    bool ParseTechnique(const EffectText& effect, EffectTechniqueText* technique)
    {
        if (!ReadName(&technique->name, "a technique name")) {
            return false;
        }
        if (effect.FindTechnique(technique->name) != nullptr) {
            return Fail("technique '" + technique->name + "' defined twice");
        }
        if (!Expect('{')) {
            return false;
        }
        while (!TryConsume('}')) {
            std::string word;
            if (!ReadName(&word, "'pass' or '}'")) {
                return false;
            }
            if (word != "pass") {
                return Fail("expected 'pass', found '" + word + "'");
            }
            EffectPassText pass;
            if (!ParsePass(effect, &pass)) {
                return false;
            }
            technique->passes.push_back(std::move(pass));
        }
        return true;
    }

    bool ParsePass(const EffectText& effect, EffectPassText* pass)
    {
        if (!SkipSpace()) {
            return false;
        }
        if (!AtEnd() && IsNameStart(text_[pos_]) && !ReadName(&pass->name, "a pass name")) {
            return false;
        }
        if (!Expect('{')) {
            return false;
        }
        while (!TryConsume('}')) {
            EffectStateAssignment assignment;
            if (!ParseAssignment(effect, &assignment)) {
                return false;
            }
            pass->assignments.push_back(std::move(assignment));
        }
        return true;
    }

    bool ParseAssignment(const EffectText& effect, EffectStateAssignment* assignment)
    {
        if (!ReadName(&assignment->state, "a state name or '}'")) {
            return false;
        }
        assignment->line = line_;
        if (TryConsume('[')) {
            std::string number;
            if (!ReadNumber(&number) || !Expect(']')) {
                return false;
            }
            if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 4) {
                return Fail("state index '" + number + "' is not a small whole number");
            }
            assignment->index = static_cast<unsigned>(std::stoul(number));
        }
        return Expect('=') && ParseValue(effect, &assignment->value) && Expect(';');
    }

    bool ParseValue(const EffectText& effect, EffectValue* value)
    {
        if (!SkipSpace()) {
            return false;
        }
        if (TryConsume('<')) {
            value->kind = EffectValueKind::Reference;
            if (!ReadName(&value->text, "a parameter name") || !Expect('>')) {
                return false;
            }
            if (effect.FindParameter(value->text) == nullptr) {
                return Fail("unknown parameter '" + value->text + "'");
            }
            return true;
        }
        if (!AtEnd() && (IsDigit(text_[pos_]) || text_[pos_] == '-' || text_[pos_] == '.')) {
            value->kind = EffectValueKind::Number;
            return ReadNumber(&value->text);
        }
        if (!ReadName(&value->text, "a value")) {
            return false;
        }
        if (SameNoCase(value->text, "null")) {
            value->kind = EffectValueKind::Null;
            return true;
        }
        if (value->text == "decl" || value->text == "asm") {
            value->kind = EffectValueKind::Shader;
            return ParseShader(value);
        }
        value->kind = EffectValueKind::Name;
        return true;
    }

    // "decl { ... } asm { ... }" with the decl block optional; both kept as text.
    bool ParseShader(EffectValue* value)
    {
        if (value->text == "decl") {
            if (!ReadRawBlock(&value->declText)) {
                return false;
            }
            std::string word;
            if (!ReadName(&word, "'asm'")) {
                return false;
            }
            if (word != "asm") {
                return Fail("expected 'asm', found '" + word + "'");
            }
        }
        value->text.clear();
        return ReadRawBlock(&value->asmText);
    }

    bool ReadRawBlock(std::string* body)
    {
        if (!Expect('{')) {
            return false;
        }
        const size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != '}') {
            if (text_[pos_] == '\n') {
                ++line_;
            }
            ++pos_;
        }
        if (AtEnd()) {
            return Fail("shader block not closed");
        }
        *body = std::string(text_.substr(start, pos_ - start));
        ++pos_;
        return true;
    }

    bool ReadName(std::string* name, const char* what)
    {
        if (!SkipSpace()) {
            return false;
        }
        if (AtEnd() || !IsNameStart(text_[pos_])) {
            return Fail(std::string("expected ") + what + Found());
        }
        const size_t start = pos_;
        while (pos_ < text_.size() && IsNameChar(text_[pos_])) {
            ++pos_;
        }
        *name = std::string(text_.substr(start, pos_ - start));
        return true;
    }

    // Digits with an optional sign, fraction and 'f' suffix, kept as written.
    bool ReadNumber(std::string* number)
    {
        if (!SkipSpace()) {
            return false;
        }
        const size_t start = pos_;
        if (pos_ < text_.size() && text_[pos_] == '-') {
            ++pos_;
        }
        const size_t digitsStart = pos_;
        while (pos_ < text_.size() && (IsDigit(text_[pos_]) || text_[pos_] == '.')) {
            ++pos_;
        }
        const std::string_view digits = text_.substr(digitsStart, pos_ - digitsStart);
        if (digits.empty()) {
            return Fail(std::string("expected a number") + Found());
        }
        if (pos_ < text_.size() && (text_[pos_] == 'f' || text_[pos_] == 'F')) {
            ++pos_;
        }
        while (pos_ < text_.size() && IsNameChar(text_[pos_])) {
            ++pos_;
        }
        *number = std::string(text_.substr(start, pos_ - start));
        const size_t suffix = number->find_first_of("fF");
        const bool suffixLast = suffix == std::string::npos || suffix + 1 == number->size();
        const bool digitsOnly = number->find_first_not_of("-.0123456789fF") == std::string::npos;
        if (digits == "." || digits.find('.') != digits.rfind('.') || !digitsOnly || !suffixLast) {
            return Fail("malformed number '" + *number + "'");
        }
        return true;
    }

    bool Expect(char symbol)
    {
        if (!SkipSpace()) {
            return false;
        }
        if (AtEnd() || text_[pos_] != symbol) {
            return Fail(std::string("expected '") + symbol + "'" + Found());
        }
        ++pos_;
        return true;
    }

    bool TryConsume(char symbol)
    {
        if (SkipSpace() && !AtEnd() && text_[pos_] == symbol) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Skips blanks and comments; false (with the error set) only for an unclosed comment.
    bool SkipSpace()
    {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (text_.substr(pos_, 2) == "//") {
                while (pos_ < text_.size() && text_[pos_] != '\n') {
                    ++pos_;
                }
            } else if (text_.substr(pos_, 2) == "/*") {
                const size_t end = text_.find("*/", pos_ + 2);
                if (end == std::string_view::npos) {
                    return Fail("comment not closed");
                }
                for (size_t i = pos_; i < end; ++i) {
                    line_ += text_[i] == '\n' ? 1 : 0;
                }
                pos_ = end + 2;
            } else {
                break;
            }
        }
        return !failed_;
    }

    bool AtEnd() const { return pos_ >= text_.size(); }

    std::string Found() const
    {
        if (AtEnd()) {
            return ", found the end of the text";
        }
        const char c = text_[pos_];
        if (std::isprint(static_cast<unsigned char>(c))) {
            return std::string(", found '") + c + "'";
        }
        return ", found character " + std::to_string(static_cast<unsigned char>(c));
    }

    bool Fail(const std::string& message)
    {
        if (!failed_) {
            *error_ = "line " + std::to_string(line_) + ": " + message;
            failed_ = true;
        }
        return false;
    }

    std::string_view text_;
    std::string* error_;
    size_t pos_ = 0;
    int line_ = 1;
    bool failed_ = false;
};

}  // namespace

const EffectParameter* EffectText::FindParameter(std::string_view name) const
{
    for (const EffectParameter& parameter : parameters) {
        if (parameter.name == name) {
            return &parameter;
        }
    }
    return nullptr;
}

const EffectTechniqueText* EffectText::FindTechnique(std::string_view name) const
{
    for (const EffectTechniqueText& technique : techniques) {
        if (technique.name == name) {
            return &technique;
        }
    }
    return nullptr;
}

bool ParseEffectText(std::string_view text, EffectText* effect, std::string* error)
{
    *effect = EffectText{};
    error->clear();
    Parser parser(text, error);
    if (!parser.ParseFile(effect)) {
        *effect = EffectText{};
        return false;
    }
    return true;
}
