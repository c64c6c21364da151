/*
 * A recursive-descent parser turns effect text into an EffectText. ParseFile reads top-level
 * parameter declarations and techniques, ParseTechnique reads passes, ParsePass reads state
 * assignments, and ParseValue decides each value's kind. Each step starts with SkipSpace, which
 * counts newlines, so line always gives the line under the cursor for error messages and for each
 * assignment. Fail records only the first message and sets failed, which makes every later
 * SkipSpace return false, so false travels back up without consuming more text. A reference is
 * checked only against parameters already parsed, so parameters must be declared before the
 * techniques that use them.
 */
#include "platform/d3dx9/effect_parser.h"

#include <cctype>
#include <strings.h>

// Lengths are compared first because strncasecmp, limited to a.size(), would otherwise report
// "tex" equal to "texture".
bool SameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

namespace {

// Characters are cast to unsigned char because the ctype functions need values in that range. A
// negative char from non-ASCII text would be undefined behaviour.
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

// Names are matched without regard to case, so "Texture" or "MATRIX" are accepted too, while the
// type is stored as written.
constexpr ParameterType kParameterTypes[] = {
    {"texture", EffectParameterKind::Texture},   {"texture2D", EffectParameterKind::Texture},
    {"texture3D", EffectParameterKind::Texture}, {"textureCUBE", EffectParameterKind::Texture},
    {"matrix", EffectParameterKind::Matrix},
};

class Parser {
public:
    Parser(std::string_view source, std::string* errorOut) : text(source), error(errorOut) {}

    // The loop runs while SkipSpace succeeds, and the only true return is at the end of the text.
    // The false after the loop covers an unclosed comment, whose message SkipSpace has already
    // set.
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
            // "technique" is matched case-sensitively here, unlike parameter types.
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
        // There is no break, but the table names differ even ignoring case, so at most one entry
        // matches.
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
        // FindParameter compares exactly, so "A" and "a" count as two different parameters.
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
        // The technique being parsed is pushed only after its closing brace, so this check sees
        // only earlier techniques.
        if (effect.FindTechnique(technique->name) != nullptr) {
            return Fail("technique '" + technique->name + "' defined twice");
        }
        if (!Expect('{')) {
            return false;
        }
        // TryConsume is also false at the end of the text. ReadName then fails with "found the end
        // of the text", so an unclosed technique is an error rather than an endless loop.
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
        // The pass name is optional. Only a name-start character is read as a name, so "pass { ...
        // }" gives an empty name.
        if (!AtEnd() && IsNameStart(text[pos]) && !ReadName(&pass->name, "a pass name")) {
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
        // The recorded line is that of the state name, even when the value spans later lines.
        assignment->line = line;
        if (TryConsume('[')) {
            std::string number;
            if (!ReadNumber(&number) || !Expect(']')) {
                return false;
            }
            // ReadNumber also accepts signs, dots and an f suffix, so the index is checked again
            // here. It must be digits only, at most four of them: "[3]" gives 3, while "[-1]",
            // "[1.5]" and "[10000]" fail. Four digits keep stoul well within range.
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
        // A value's kind is chosen by its first character. '<' starts a reference, a digit, '-' or
        // '.' starts a number, and anything else must be a name.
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
        if (!AtEnd() && (IsDigit(text[pos]) || text[pos] == '-' || text[pos] == '.')) {
            value->kind = EffectValueKind::Number;
            return ReadNumber(&value->text);
        }
        if (!ReadName(&value->text, "a value")) {
            return false;
        }
        // "null" is recognised in any case, but "decl" and "asm" must be lowercase to start a
        // shader. Any other name is kept as a Name for the effect to interpret.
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
        // After this, text is cleared, so a Shader value carries only declText and asmText.
        // declText stays empty when the value starts with asm.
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

    // The body ends at the first '}', with no nesting, and any comments inside are kept as text.
    // Newlines are still counted so that later line numbers stay right.
    bool ReadRawBlock(std::string* body)
    {
        if (!Expect('{')) {
            return false;
        }
        const size_t start = pos;
        while (pos < text.size() && text[pos] != '}') {
            if (text[pos] == '\n') {
                ++line;
            }
            ++pos;
        }
        if (AtEnd()) {
            return Fail("shader block not closed");
        }
        *body = std::string(text.substr(start, pos - start));
        ++pos;
        return true;
    }

    bool ReadName(std::string* name, const char* what)
    {
        if (!SkipSpace()) {
            return false;
        }
        if (AtEnd() || !IsNameStart(text[pos])) {
            return Fail(std::string("expected ") + what + Found());
        }
        const size_t start = pos;
        while (pos < text.size() && IsNameChar(text[pos])) {
            ++pos;
        }
        *name = std::string(text.substr(start, pos - start));
        return true;
    }

    // Digits with an optional sign, fraction and 'f' suffix, kept as written.
    bool ReadNumber(std::string* number)
    {
        if (!SkipSpace()) {
            return false;
        }
        const size_t start = pos;
        if (pos < text.size() && text[pos] == '-') {
            ++pos;
        }
        const size_t digitsStart = pos;
        while (pos < text.size() && (IsDigit(text[pos]) || text[pos] == '.')) {
            ++pos;
        }
        const std::string_view digits = text.substr(digitsStart, pos - digitsStart);
        if (digits.empty()) {
            return Fail(std::string("expected a number") + Found());
        }
        if (pos < text.size() && (text[pos] == 'f' || text[pos] == 'F')) {
            ++pos;
        }
        // Trailing name characters are swallowed into the token so the check below rejects it as a
        // whole. For example, "1.0fx" is reported as one malformed number, not a number followed
        // by a name.
        while (pos < text.size() && IsNameChar(text[pos])) {
            ++pos;
        }
        *number = std::string(text.substr(start, pos - start));
        const size_t suffix = number->find_first_of("fF");
        const bool suffixLast = suffix == std::string::npos || suffix + 1 == number->size();
        const bool digitsOnly = number->find_first_not_of("-.0123456789fF") == std::string::npos;
        // For example, "-1.5f" and "2" pass. "." alone, "1.2.3" (two dots), "1e5" (the e is not
        // allowed) and "1ff" (the first f is not last) all fail. A bare "-" has already failed
        // above for having no digits.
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
        if (AtEnd() || text[pos] != symbol) {
            return Fail(std::string("expected '") + symbol + "'" + Found());
        }
        ++pos;
        return true;
    }

    // Unlike Expect, a missing symbol records no error, so callers can try another path.
    bool TryConsume(char symbol)
    {
        if (SkipSpace() && !AtEnd() && text[pos] == symbol) {
            ++pos;
            return true;
        }
        return false;
    }

    // Skips blanks and comments; false (with the error set) only for an unclosed comment.
    bool SkipSpace()
    {
        while (pos < text.size()) {
            const char c = text[pos];
            if (c == '\n') {
                ++line;
                ++pos;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos;
            } else if (text.substr(pos, 2) == "//") {
                while (pos < text.size() && text[pos] != '\n') {
                    ++pos;
                }
            } else if (text.substr(pos, 2) == "/*") {
                const size_t end = text.find("*/", pos + 2);
                if (end == std::string_view::npos) {
                    return Fail("comment not closed");
                }
                // Newlines inside the comment are counted so that later error lines stay right.
                for (size_t i = pos; i < end; ++i) {
                    line += text[i] == '\n' ? 1 : 0;
                }
                pos = end + 2;
            } else {
                break;
            }
        }
        // Returning !failed rather than true means that once any error is recorded, every later
        // ReadName, Expect and TryConsume fails as well.
        return !failed;
    }

    bool AtEnd() const { return pos >= text.size(); }

    // Unprintable bytes are shown by their value, for example ", found character 7", so the
    // message stays readable.
    std::string Found() const
    {
        if (AtEnd()) {
            return ", found the end of the text";
        }
        const char c = text[pos];
        if (std::isprint(static_cast<unsigned char>(c))) {
            return std::string(", found '") + c + "'";
        }
        return ", found character " + std::to_string(static_cast<unsigned char>(c));
    }

    // Only the first message is kept, so the line it names is where parsing first went wrong.
    bool Fail(const std::string& message)
    {
        if (!failed) {
            *error = "line " + std::to_string(line) + ": " + message;
            failed = true;
        }
        return false;
    }

    std::string_view text;
    std::string* error;
    size_t pos = 0;
    int line = 1;
    bool failed = false;
};

}  // namespace

// The match is exact and case-sensitive, not SameNoCase. The returned pointer points into the
// vector and stays valid only until that vector grows.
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

// Both outputs are reset at the start, and effect is reset again on failure, so a caller never
// sees a partial parse. error stays empty on success, and neither pointer may be null.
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
