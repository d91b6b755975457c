/*
 * Finds the literal texts passed to Translate and to its one-line wrappers in C++ source, without
 * a compiler. Each file is lexed into tokens: comments, preprocessor lines and character literals
 * vanish, and each string literal becomes one token holding its decoded value. A first pass over
 * every file gathers wrapper names and constants bound to literals into one shared Context. A
 * second pass finds calls to any gathered name and evaluates their argument tokens. The passes
 * must run in this order, so that a wrapper or constant defined in a later file still counts for
 * calls in earlier files.
 */
#include "tests/ui/TranslatedTexts.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace orn::test {

namespace {

// For kind String, text holds the decoded value. Other marks a number or character literal, and
// its text is only a placeholder. line is the line where the token starts.
struct Token {
    enum Kind { Ident, String, Punct, Other } kind;
    std::string text;  // identifier, punctuation, or the string's value
    int line;
};

// Standard UTF-8 encoding chosen by code point range. For example, 0xE9 is below 0x800, so it
// gives 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Walks the source once, with the index i_ and the line counter line_. It keeps only a reference
// to the source string, so the string must outlive the Lexer; collectTranslatedTexts uses a
// temporary Lexer within one expression.
class Lexer {
public:
    explicit Lexer(const std::string& s) : s_(s) {}

    std::vector<Token> run() {
        std::vector<Token> out;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '\n') {
                ++line_;
                ++i_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++i_;
            } else if (c == '/' && peek(1) == '/') {
                while (i_ < s_.size() && s_[i_] != '\n') ++i_;
            } else if (c == '/' && peek(1) == '*') {
                i_ += 2;
                while (i_ < s_.size() && !(s_[i_] == '*' && peek(1) == '/')) {
                    if (s_[i_] == '\n') ++line_;
                    ++i_;
                }
                i_ += 2;
            } else if (c == '#' && atLineStart()) {
                // Preprocessor lines: an #include's <...> or "..." is no text.
                while (i_ < s_.size() && s_[i_] != '\n') {
                    // A backslash-newline continues the directive onto the next line, so both
                    // characters are stepped over and the line is counted. Otherwise the rest of a
                    // continued directive would be lexed as code.
                    if (s_[i_] == '\\' && peek(1) == '\n') {
                        ++line_;
                        ++i_;
                    }
                    ++i_;
                }
            } else if (identStart(c)) {
                std::size_t j = i_;
                while (j < s_.size() && identChar(s_[j])) ++j;
                const std::string word = s_.substr(i_, j - i_);
                // An encoding or raw prefix directly followed by a quote belongs to the literal.
                // For example, u8R"(x)" becomes one String token with value x. A prefix ending in
                // R selects the raw-string reader.
                const bool prefix = word == "u8" || word == "u" || word == "U" || word == "L" || word == "R" ||
                                    word == "u8R" || word == "uR" || word == "UR" || word == "LR";
                if (prefix && j < s_.size() && s_[j] == '"') {
                    i_ = j;
                    out.push_back(word.back() == 'R' ? rawString() : string());
                } else if (prefix && j < s_.size() && s_[j] == '\'') {
                    i_ = j;
                    charLiteral();
                } else {
                    out.push_back({Token::Ident, word, line_});
                    i_ = j;
                }
            } else if (c == '"') {
                out.push_back(string());
            } else if (c == '\'') {
                // A plain character literal leaves one Other token. An argument holding it is then
                // neither all literals nor a bare name, so it is treated as computed.
                charLiteral();
                out.push_back({Token::Other, "'", line_});
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                while (i_ < s_.size() && (identChar(s_[i_]) || s_[i_] == '.' || s_[i_] == '\'')) ++i_;
                // A number, including digit separators, suffixes and decimal points, collapses
                // into one placeholder Other token.
                out.push_back({Token::Other, "0", line_});
            } else if ((c == ':' && peek(1) == ':') || (c == '-' && peek(1) == '>')) {
                // Only :: and -> are read as two-character punctuation. This lets qualified names
                // and member access be recognised later. Every other symbol becomes a
                // one-character token.
                out.push_back({Token::Punct, s_.substr(i_, 2), line_});
                i_ += 2;
            } else {
                out.push_back({Token::Punct, std::string(1, c), line_});
                ++i_;
            }
        }
        return out;
    }

private:
    char peek(std::size_t k) const { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; }
    bool atLineStart() const {
        // Scans backwards from i_ across whitespace. Reaching a newline or the start of the input
        // means the # is the first non-space character on its line: "  #define" qualifies, "a #b"
        // does not.
        for (std::size_t j = i_; j-- > 0;) {
            if (s_[j] == '\n') return true;
            if (!std::isspace(static_cast<unsigned char>(s_[j]))) return false;
        }
        return true;
    }
    // A user-defined literal suffix ("..."_s) belongs to the literal.
    void skipSuffix() {
        while (i_ < s_.size() && identChar(s_[i_])) ++i_;
    }
    Token string() {
        const int line = line_;
        std::string v;
        ++i_;  // opening quote
        while (i_ < s_.size() && s_[i_] != '"') {
            char c = s_[i_++];
            if (c != '\\') {
                if (c == '\n') ++line_;
                v += c;
                continue;
            }
            c = i_ < s_.size() ? s_[i_++] : '\0';
            switch (c) {
            case 'n': v += '\n'; break;
            case 't': v += '\t'; break;
            case 'r': v += '\r'; break;
            case '0': v += '\0'; break;
            // \x reads every following hex digit into one value and keeps only its low byte as one
            // char. For example, \x41 adds 'A'.
            case 'x': {
                unsigned long cp = 0;
                while (i_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[i_])))
                    cp = cp * 16 + static_cast<unsigned long>(std::stoi(std::string(1, s_[i_++]), nullptr, 16));
                v += static_cast<char>(cp);
                break;
            }
            case 'u':
            case 'U': {
                const std::size_t n = c == 'u' ? 4 : 8;
                appendUtf8(v, std::stoul(s_.substr(i_, n), nullptr, 16));
                i_ += n;
                break;
            }
            // A backslash-newline inside a literal adds nothing to the value but still counts a
            // line.
            case '\n': ++line_; break;
            default: v += c;  // \" \\ \' \?
            }
        }
        ++i_;  // closing quote
        skipSuffix();
        return {Token::String, v, line};
    }
    Token rawString() {
        const int line = line_;
        ++i_;  // quote
        const std::size_t open = s_.find('(', i_);
        // The delimiter is whatever lies between the quote and the first '('. The literal ends at
        // the first ')' + delimiter + '"'. For example, R"x(a)b)x" has delimiter x and value a)b.
        const std::string delim = ")" + s_.substr(i_, open - i_) + "\"";
        const std::size_t close = s_.find(delim, open);
        const std::string v = s_.substr(open + 1, close - open - 1);
        line_ += static_cast<int>(std::count(v.begin(), v.end(), '\n'));
        i_ = close + delim.size();
        skipSuffix();
        return {Token::String, v, line};
    }
    void charLiteral() {
        ++i_;
        while (i_ < s_.size() && s_[i_] != '\'') i_ += s_[i_] == '\\' ? 2 : 1;
        ++i_;
    }

    const std::string& s_;
    std::size_t i_ = 0;
    int line_ = 1;
};

using Tokens = std::vector<Token>;

// Matches only non-string tokens, so a string literal whose value is "(" is never taken for a
// bracket.
bool is(const Token& t, const char* text) { return t.kind != Token::String && t.text == text; }

// Index of the bracket closing the one at `open`, or tokens.size().
std::size_t closing(const Tokens& t, std::size_t open) {
    // Round, square and curly brackets share one depth counter. For "( a [ b ] )" starting at the
    // "(", the result is the index of the final ")".
    int depth = 0;
    for (std::size_t i = open; i < t.size(); ++i) {
        if (is(t[i], "(") || is(t[i], "[") || is(t[i], "{")) ++depth;
        if (is(t[i], ")") || is(t[i], "]") || is(t[i], "}"))
            if (--depth == 0) return i;
    }
    return t.size();
}

// Calls that only carry a text through: their argument is the text.
const std::set<std::string> kCarriers = {"QStringLiteral", "QLatin1String", "QLatin1StringView", "QString",
                                         "fromUtf8",       "fromLatin1",    "fromStdString",     "string",
                                         "string_view",    "QByteArray",    "u8string"};

// Shared by every file. constants maps a name to its literal value, and callNames holds Translate
// plus each wrapper found.
struct Context {
    std::map<std::string, std::string> constants;
    std::set<std::string> callNames{"Translate"};
};

// The texts an argument stands for; nullopt when it is computed at run time.
std::optional<std::vector<std::string>> evaluate(const Tokens& t, std::size_t b, std::size_t e, const Context& ctx) {
    if (b >= e) return std::nullopt;
    // cond ? a : b at the top level: both branches.
    int depth = 0;
    for (std::size_t i = b; i < e; ++i) {
        if (is(t[i], "(") || is(t[i], "[") || is(t[i], "{")) ++depth;
        if (is(t[i], ")") || is(t[i], "]") || is(t[i], "}")) --depth;
        // Only a ? at bracket depth 0 splits the argument; its partner is the first ':' at depth 0
        // after it. If one branch is computed, the other branch's texts are still returned. The
        // result is nullopt only when both branches are computed.
        if (depth == 0 && is(t[i], "?")) {
            int inner = 0;
            for (std::size_t j = i + 1; j < e; ++j) {
                if (is(t[j], "(") || is(t[j], "[") || is(t[j], "{")) ++inner;
                if (is(t[j], ")") || is(t[j], "]") || is(t[j], "}")) --inner;
                if (inner == 0 && is(t[j], ":")) {
                    auto a = evaluate(t, i + 1, j, ctx);
                    auto z = evaluate(t, j + 1, e, ctx);
                    if (!a && !z) return std::nullopt;
                    std::vector<std::string> out;
                    if (a) out.insert(out.end(), a->begin(), a->end());
                    if (z) out.insert(out.end(), z->begin(), z->end());
                    return out;
                }
            }
            return std::nullopt;
        }
    }
    // Adjacent literals.
    if (std::all_of(t.begin() + static_cast<long>(b), t.begin() + static_cast<long>(e),
                    [](const Token& x) { return x.kind == Token::String; })) {
        std::string joined;
        for (std::size_t i = b; i < e; ++i) joined += t[i].text;
        return std::vector<std::string>{joined};
    }
    // A (qualified) name: a constant defined with a literal.
    std::size_t i = b;
    std::string last;
    // Only the last identifier of a qualified name is looked up, so orn::kBody and kBody find the
    // same constant. A bare name that is not a known constant counts as computed.
    while (i < e && (t[i].kind == Token::Ident || is(t[i], "::"))) {
        if (t[i].kind == Token::Ident) last = t[i].text;
        ++i;
    }
    if (i == e && !last.empty()) {
        const auto c = ctx.constants.find(last);
        if (c == ctx.constants.end()) return std::nullopt;
        return std::vector<std::string>{c->second};
    }
    // carrier(...), possibly qualified (QString::fromUtf8(...)), spanning the whole argument.
    if (!last.empty() && kCarriers.count(last) && i < e && is(t[i], "(") && closing(t, i) == e - 1)
        return evaluate(t, i + 1, e - 1, ctx);
    if (is(t[b], "(") && closing(t, b) == e - 1) return evaluate(t, b + 1, e - 1, ctx);
    return std::nullopt;
}

// `name(...) [const|noexcept] { return ...Translate(` makes name a wrapper of the translation.
void findWrappers(const Tokens& t, Context& ctx) {
    // Keywords are excluded so that a statement such as `if (x) { return Translate(...)` is not
    // taken for a wrapper definition named if.
    static const std::set<std::string> keywords = {"if", "while", "for", "switch", "return", "catch", "sizeof"};
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i].kind != Token::Ident || !is(t[i + 1], "(") || keywords.count(t[i].text)) continue;
        // After the parameter list, const and noexcept are skipped. The body must then open with
        // "{ return", followed by a possibly qualified name ending in Translate and a "(". The
        // check k > j + 2 requires at least one name.
        std::size_t j = closing(t, i + 1) + 1;
        while (j < t.size() && (is(t[j], "const") || is(t[j], "noexcept"))) ++j;
        if (j + 1 >= t.size() || !is(t[j], "{") || !is(t[j + 1], "return")) continue;
        std::size_t k = j + 2;
        while (k < t.size() && (t[k].kind == Token::Ident || is(t[k], "::"))) ++k;
        if (k < t.size() && k > j + 2 && is(t[k], "(") && t[k - 1].text == "Translate" && t[i].text != "Translate")
            ctx.callNames.insert(t[i].text);
    }
}

// `... const ... name = "literal" ... ;` (constexpr, const char*, const char name[], string_view).
void findConstants(const Tokens& t, Context& ctx) {
    // statement marks the first token after the latest ;, { or }, so the const search looks only
    // at the current declaration.
    std::size_t statement = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (is(t[i], ";") || is(t[i], "{") || is(t[i], "}")) {
            statement = i + 1;
            continue;
        }
        if (!is(t[i], "=") || i == 0) continue;
        std::size_t n = i - 1;
        // For `name[] =`, the empty brackets are stepped over so the name before them is found. A
        // sized array such as k[4] leaves n on "]" and is not matched.
        if (is(t[n], "]") && n >= 2 && is(t[n - 1], "[")) n -= 2;
        if (t[n].kind != Token::Ident) continue;
        bool constant = false;
        // const or constexpr anywhere between the statement start and the name counts. So do both
        // "const char* kTitle" and "std::string_view const k".
        for (std::size_t k = statement; k < n; ++k) constant = constant || is(t[k], "const") || is(t[k], "constexpr");
        std::size_t e = i + 1;
        while (e < t.size() && t[e].kind == Token::String) ++e;
        // The value must consist of literals only and be ended by ; or a comma. For example,
        // kTitle = "Warning"; records Warning. emplace keeps the first definition when a name
        // occurs twice.
        if (!constant || e == i + 1 || e >= t.size() || !(is(t[e], ";") || is(t[e], ","))) continue;
        std::string v;
        for (std::size_t k = i + 1; k < e; ++k) v += t[k].text;
        ctx.constants.emplace(t[n].text, v);
    }
}

}  // namespace

std::vector<TranslatedText> collectTranslatedTexts(const std::vector<SourceFile>& sources) {
    std::vector<Tokens> lexed;
    Context ctx;
    for (const SourceFile& f : sources) {
        lexed.push_back(Lexer(f.content).run());
        findWrappers(lexed.back(), ctx);
        findConstants(lexed.back(), ctx);
    }
    std::vector<TranslatedText> out;
    for (std::size_t f = 0; f < sources.size(); ++f) {
        const Tokens& t = lexed[f];
        for (std::size_t i = 0; i + 1 < t.size(); ++i) {
            if (t[i].kind != Token::Ident || !ctx.callNames.count(t[i].text) || !is(t[i + 1], "(")) continue;
            // `obj.Translate(` or `obj->Translate(` calls a member of another class, so it is
            // skipped.
            if (i > 0 && (is(t[i - 1], ".") || is(t[i - 1], "->"))) continue;  // another class's member
            const std::size_t end = closing(t, i + 1);
            // A call whose bracket never closes is skipped.
            if (end >= t.size()) continue;
            // The whole argument list is evaluated as one argument. A call with a second argument
            // after a comma is therefore treated as computed.
            if (auto texts = evaluate(t, i + 2, end, ctx))
                for (std::string& s : *texts) out.push_back({std::move(s), sources[f].name, t[i].line});
        }
    }
    return out;
}

std::vector<SourceFile> readSources(const std::filesystem::path& root, const std::vector<std::string>& folders) {
    std::vector<SourceFile> out;
    for (const std::string& folder : folders) {
        std::error_code ec;
        // A folder that is missing or unreadable ends its iteration through the error code and
        // throws nothing.
        for (auto it = std::filesystem::recursive_directory_iterator(root / folder, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const auto ext = it->path().extension();
            if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            out.push_back({std::filesystem::relative(it->path(), root).string(), s.str()});
        }
    }
    // Sorting by relative name makes the file order, and so the order of results, independent of
    // directory iteration.
    std::sort(out.begin(), out.end(), [](const SourceFile& a, const SourceFile& b) { return a.name < b.name; });
    return out;
}

}  // namespace orn::test
