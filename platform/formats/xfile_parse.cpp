// Tokens of text and binary .x files and the object tree built from them.
#include "platform/formats/byte_order.h"
#include "platform/formats/xfile_internal.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace {

enum TokenKind {
    TK_END,
    TK_NAME,
    TK_STRING,
    TK_NUMBER,
    TK_OBRACE,
    TK_CBRACE,
    TK_GUID,
    TK_TEMPLATE,
    TK_OTHER
};

struct Token {
    TokenKind kind = TK_END;
    std::string_view text; // names, strings, and the spelling of text numbers
    double num = 0.0;
};

// Binary token numbers of the format.
enum {
    BT_NAME = 1,
    BT_STRING = 2,
    BT_INTEGER = 3,
    BT_GUID = 5,
    BT_INTEGER_LIST = 6,
    BT_FLOAT_LIST = 7,
    BT_OBRACE = 10,
    BT_CBRACE = 11,
    BT_COMMA = 19,
    BT_SEMICOLON = 20,
    BT_TEMPLATE = 31,
};

// Per byte of a text file: 1 when it is skipped between tokens (blanks, ';' and ','), 2 when it
// ends a name or number (those and the punctuation of the format). One look-up per byte.
struct ByteClasses {
    uint8_t of[256] = {};
    constexpr ByteClasses() {
        for (int c = 0; c <= ' '; ++c)
            of[c] = 3;
        of[uint8_t(';')] = of[uint8_t(',')] = 3;
        for (char c : {'{', '}', '<', '>', '"', '[', ']', '(', ')', '#'})
            of[uint8_t(c)] = 2;
    }
};
constexpr ByteClasses Classes{};

constexpr double kTens[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

class Lexer {
  public:
    Lexer(const uint8_t* p, size_t n, bool binary, bool doubles)
        : p_(p), n_(n), binary_(binary), doubles_(doubles) {}

    // The token i places ahead (0 = next, at most 2) without consuming it. The reference stays
    // good until three more tokens have been read.
    const Token& Peek(size_t i = 0) {
        while (aheadCount_ <= i) {
            Token& t = ahead_[(aheadFirst_ + aheadCount_) % kAhead];
            t = Token{};
            if (!failed_) (binary_ ? NextBinary(t) : NextText(t));
            ++aheadCount_;
        }
        return ahead_[(aheadFirst_ + i) % kAhead];
    }
    Token Take() {
        Token t = Peek();
        aheadFirst_ = (aheadFirst_ + 1) % kAhead;
        --aheadCount_;
        return t;
    }
    // The numbers a binary file gives next (lists, single integers and the separators between
    // them), appended to out straight from the bytes: only when no token is read ahead. It
    // stops before anything else, and before a list or integer it would refuse, which the
    // tokens then read and refuse as before.
    void TakeBinaryNumbers(std::vector<double>& out) {
        if (!binary_ || aheadCount_ != 0 || failed_) return;
        for (;;) {
            if (listLeft_ > 0) {
                const size_t at = out.size();
                out.resize(at + listLeft_);
                double* d = out.data() + at;
                if (!listFloats_)
                    for (uint32_t i = 0; i < listLeft_; ++i)
                        d[i] = double(U32());
                else
                    for (uint32_t i = 0; i < listLeft_; ++i)
                        d[i] = Float();
                listLeft_ = 0;
            }
            if (!Have(2)) return;
            const uint32_t code = GetLe16(p_ + pos_);
            if (code == BT_COMMA || code == BT_SEMICOLON) {
                pos_ += 2;
            } else if (code == BT_INTEGER) {
                if (!Have(6)) return;
                pos_ += 2;
                out.push_back(double(U32()));
            } else if (code == BT_INTEGER_LIST || code == BT_FLOAT_LIST) {
                if (!Have(6)) return;
                const uint32_t count = GetLe32(p_ + pos_ + 2);
                if (count > (n_ - pos_ - 6) / ListElementBytes(code)) return;
                pos_ += 6;
                StartList(code, count);
            } else {
                return;
            }
        }
    }
    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }
    void Fail(const char* why) {
        if (!failed_) error_ = why;
        failed_ = true;
    }

  private:
    static bool IsBlank(uint8_t c) { return Classes.of[c] & 1; }
    static bool IsSeparator(uint8_t c) { return Classes.of[c] & 2; }

    void NextText(Token& t) {
        for (;;) {
            while (pos_ < n_ && IsBlank(p_[pos_]))
                ++pos_;
            if (pos_ >= n_) {
                t.kind = TK_END;
                return;
            }
            const uint8_t c = p_[pos_];
            if (c == '#' || (c == '/' && pos_ + 1 < n_ && p_[pos_ + 1] == '/')) {
                while (pos_ < n_ && p_[pos_] != '\n')
                    ++pos_;
                continue;
            }
            break;
        }
        const uint8_t c = p_[pos_];
        if (c == '{' || c == '}') {
            t.kind = c == '{' ? TK_OBRACE : TK_CBRACE;
            ++pos_;
            return;
        }
        if (c == '<') {
            const void* end = memchr(p_ + pos_, '>', n_ - pos_);
            if (!end) return Fail("unterminated guid");
            pos_ = size_t(static_cast<const uint8_t*>(end) - p_) + 1;
            t.kind = TK_GUID;
            return;
        }
        if (c == '"') {
            const void* end = memchr(p_ + pos_ + 1, '"', n_ - pos_ - 1);
            if (!end) return Fail("unterminated string");
            const size_t close = size_t(static_cast<const uint8_t*>(end) - p_);
            t.kind = TK_STRING;
            t.text = std::string_view(reinterpret_cast<const char*>(p_ + pos_ + 1), close - pos_ - 1);
            pos_ = close + 1;
            return;
        }
        if (c == '>' || c == '[' || c == ']' || c == '(' || c == ')') {
            t.kind = TK_OTHER;
            ++pos_;
            return;
        }
        const size_t start = pos_;
        if (((c >= '0' && c <= '9') || c == '-' || c == '.') && FastDecimal(t)) return;
        while (pos_ < n_ && !IsSeparator(p_[pos_]))
            ++pos_;
        t.text = std::string_view(reinterpret_cast<const char*>(p_ + start), pos_ - start);
        t.kind = TK_NAME;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            // Other spellings from_chars reads (exponents, long ones), whatever the locale.
            double v;
            const char* last = t.text.data() + t.text.size();
            const auto [end, error] = std::from_chars(t.text.data(), last, v);
            if (error == std::errc() && end == last) {
                t.kind = TK_NUMBER;
                t.num = v;
                return;
            }
        }
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
            // Anything else strtod reads (a leading '+', hexadecimal, out of range).
            char buf[64];
            if (t.text.size() < sizeof buf) {
                memcpy(buf, t.text.data(), t.text.size());
                buf[t.text.size()] = 0;
                char* end = nullptr;
                const double v = strtod(buf, &end);
                if (end == buf + t.text.size()) {
                    t.kind = TK_NUMBER;
                    t.num = v;
                }
            }
        } else if (t.text == "template") {
            t.kind = TK_TEMPLATE;
        }
    }

    // A plain decimal ("-12", "0.375", "-.5"), the bulk of a text file, read in the pass that
    // finds its end: when its digits fit 2^53 and its fraction has at most 22 digits, the whole
    // digits over a power of ten, both exact doubles, so the one division rounds as from_chars
    // does. False, with nothing consumed, for any other spelling (exponents, long spellings,
    // names that start as numbers).
    bool FastDecimal(Token& t) {
        size_t i = pos_;
        const bool negative = p_[i] == '-';
        if (negative) ++i;
        uint64_t digits = 0;
        int count = 0, fraction = -1;
        for (; i < n_; ++i) {
            const uint8_t b = p_[i];
            if (uint8_t(b - '0') <= 9) {
                if (count == 18) return false;
                digits = digits * 10 + uint64_t(b - '0');
                ++count;
                if (fraction >= 0) ++fraction;
            } else if (b == '.' && fraction < 0) {
                fraction = 0;
            } else if (IsSeparator(b)) {
                break;
            } else {
                return false;
            }
        }
        if (count == 0 || fraction > 22 || digits > (uint64_t(1) << 53)) return false;
        // A whole number needs no division (over 1 it is itself).
        const double v = fraction <= 0 ? double(digits) : double(digits) / kTens[fraction];
        t.text = std::string_view(reinterpret_cast<const char*>(p_ + pos_), i - pos_);
        t.kind = TK_NUMBER;
        t.num = negative ? -v : v;
        pos_ = i;
        return true;
    }

    bool Have(size_t k) const { return n_ - pos_ >= k; }
    size_t ListElementBytes(uint32_t code) const { return code == BT_INTEGER_LIST ? 4 : (doubles_ ? 8 : 4); }
    void StartList(uint32_t code, uint32_t count) {
        listLeft_ = count;
        listFloats_ = code == BT_FLOAT_LIST;
    }
    uint32_t U16() {
        const uint32_t v = GetLe16(p_ + pos_);
        pos_ += 2;
        return v;
    }
    uint32_t U32() {
        const uint32_t v = GetLe32(p_ + pos_);
        pos_ += 4;
        return v;
    }
    double Float() {
        if (doubles_) {
            uint64_t bits = U32();
            bits |= uint64_t(U32()) << 32;
            double d;
            memcpy(&d, &bits, 8);
            return d;
        }
        const float f = GetLeF32(p_ + pos_);
        pos_ += 4;
        return f;
    }

    void NextBinary(Token& t) {
        for (;;) {
            if (listLeft_ > 0) {
                --listLeft_;
                t.kind = TK_NUMBER;
                t.num = listFloats_ ? Float() : double(U32());
                return;
            }
            if (pos_ >= n_) {
                t.kind = TK_END;
                return;
            }
            if (!Have(2)) return Fail("truncated token");
            const uint32_t code = U16();
            switch (code) {
            case BT_NAME:
            case BT_STRING: {
                if (!Have(4)) return Fail("truncated name");
                const uint32_t len = U32();
                if (!Have(len)) return Fail("unterminated name");
                t.kind = code == BT_NAME ? TK_NAME : TK_STRING;
                t.text = std::string_view(reinterpret_cast<const char*>(p_ + pos_), len);
                pos_ += len;
                if (code == BT_STRING && Have(2)) {
                    const uint32_t term = GetLe16(p_ + pos_);
                    if (term == BT_SEMICOLON || term == BT_COMMA) pos_ += 2;
                    // Some writers keep the terminator in four bytes.
                    if (Have(2) && p_[pos_] == 0 && p_[pos_ + 1] == 0) pos_ += 2;
                }
                return;
            }
            case BT_INTEGER:
                if (!Have(4)) return Fail("truncated integer");
                t.kind = TK_NUMBER;
                t.num = U32();
                return;
            case BT_GUID:
                if (!Have(16)) return Fail("truncated guid");
                pos_ += 16;
                t.kind = TK_GUID;
                return;
            case BT_INTEGER_LIST:
            case BT_FLOAT_LIST: {
                if (!Have(4)) return Fail("truncated list");
                const uint32_t count = U32();
                if (count > (n_ - pos_) / ListElementBytes(code)) return Fail("list longer than the file");
                StartList(code, count);
                continue;
            }
            case BT_OBRACE:
                t.kind = TK_OBRACE;
                return;
            case BT_CBRACE:
                t.kind = TK_CBRACE;
                return;
            case BT_COMMA:
            case BT_SEMICOLON:
                continue;
            case BT_TEMPLATE:
                t.kind = TK_TEMPLATE;
                return;
            default:
                if ((code >= 12 && code <= 18) || (code >= 40 && code <= 53)) {
                    t.kind = TK_OTHER;
                    return;
                }
                return Fail("unknown binary token");
            }
        }
    }

    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    bool binary_;
    bool doubles_;
    uint32_t listLeft_ = 0;
    bool listFloats_ = false;
    bool failed_ = false;
    std::string error_;
    // Tokens read ahead, in a ring: the parser looks at most three ahead.
    static constexpr size_t kAhead = 4;
    Token ahead_[kAhead];
    size_t aheadFirst_ = 0, aheadCount_ = 0;
};

const int kMaxDepth = 64;

// A template declaration: its name, then a braced block skipped with nesting counted.
int SkipTemplate(Lexer& lx, XObjectTree& tree) {
    lx.Take();
    Token name = lx.Take();
    if (name.kind != TK_NAME || lx.Take().kind != TK_OBRACE) {
        lx.Fail("bad template declaration");
        return 0;
    }
    tree.declaredTemplates.push_back(name.text);
    int depth = 1;
    while (depth > 0) {
        const Token t = lx.Take();
        if (t.kind == TK_END) {
            lx.Fail("unterminated template");
            return 0;
        }
        if (t.kind == TK_OBRACE) ++depth;
        if (t.kind == TK_CBRACE) --depth;
    }
    return 1;
}

// True when the lexer stands at a data object: a type name, an optional object name,
// then an opening brace.
bool AtObject(Lexer& lx) {
    if (lx.Peek().kind != TK_NAME) return false;
    const TokenKind k1 = lx.Peek(1).kind;
    if (k1 == TK_OBRACE) return true;
    return (k1 == TK_NAME || k1 == TK_NUMBER) && lx.Peek(2).kind == TK_OBRACE;
}

// Numbers of the objects being parsed, innermost last: each object gathers its own at the end
// and moves them into the tree's numbers at its close, so they lie together.
using NumberStack = std::vector<double>;

XObject* ParseObject(Lexer& lx, XObjectTree& tree, NumberStack& numbers, int depth) {
    if (depth > kMaxDepth) {
        lx.Fail("objects nested too deep");
        return nullptr;
    }
    XObject* obj = &tree.objects.emplace_back();
    const size_t base = numbers.size();
    obj->type = lx.Take().text;
    if (lx.Peek().kind != TK_OBRACE) obj->name = lx.Take().text;
    lx.Take(); // the opening brace
    for (;;) {
        lx.TakeBinaryNumbers(numbers);
        if (lx.Failed()) return nullptr;
        const Token& t = lx.Peek();
        switch (t.kind) {
        case TK_END:
            lx.Fail("unterminated object");
            return nullptr;
        case TK_CBRACE:
            lx.Take();
            obj->numsAt = tree.numbers.size();
            tree.numbers.insert(tree.numbers.end(), numbers.begin() + ptrdiff_t(base), numbers.end());
            obj->numsCount = numbers.size() - base;
            numbers.resize(base);
            return obj;
        case TK_NUMBER:
            numbers.push_back(t.num);
            lx.Take();
            break;
        case TK_STRING:
            obj->strs.push_back(t.text);
            lx.Take();
            break;
        case TK_GUID:
        case TK_OTHER:
            lx.Take();
            break;
        case TK_OBRACE: {
            // A reference to a named object: { Name [guid] }.
            lx.Take();
            XObject* ref = &tree.objects.emplace_back();
            const Token n = lx.Take();
            if (n.kind != TK_NAME && n.kind != TK_NUMBER) {
                lx.Fail("bad reference");
                return nullptr;
            }
            ref->name = n.text;
            if (lx.Peek().kind == TK_GUID) lx.Take();
            if (lx.Take().kind != TK_CBRACE) {
                lx.Fail("bad reference");
                return nullptr;
            }
            obj->children.push_back(ref);
            break;
        }
        case TK_NAME:
            if (!AtObject(lx)) {
                lx.Fail("unexpected name in data");
                return nullptr;
            }
            {
                XObject* child = ParseObject(lx, tree, numbers, depth + 1);
                if (!child) return nullptr;
                obj->children.push_back(child);
            }
            break;
        case TK_TEMPLATE:
            lx.Fail("template inside an object");
            return nullptr;
        }
    }
}

} // namespace

int XParseObjects(const uint8_t* data, size_t size, XObjectTree& tree, std::string& error) {
    // "xof " major minor, format (4), float size (4).
    if (size < 16 || memcmp(data, "xof ", 4) != 0) {
        error = "not an x file";
        return 0;
    }
    const std::string_view format(reinterpret_cast<const char*>(data + 8), 4);
    const std::string_view floats(reinterpret_cast<const char*>(data + 12), 4);
    if (floats != "0032" && floats != "0064") {
        error = "bad float size";
        return 0;
    }
    const uint8_t* body = data + 16;
    size_t bodySize = size - 16;
    bool binary;
    if (format == "txt " || format == "bin ") {
        binary = format == "bin ";
    } else if (format == "tzip" || format == "bzip") {
        binary = format == "bzip";
        if (!XInflateMsZip(body, bodySize, tree.inflated, error)) return 0;
        body = tree.inflated.data();
        bodySize = tree.inflated.size();
    } else {
        error = "unknown x file format";
        return 0;
    }
    Lexer lx(body, bodySize, binary, floats == "0064");
    NumberStack numbers;
    // A binary number takes at least four bytes: the store never grows while it fills.
    if (binary) tree.numbers.reserve(bodySize / 4);
    for (;;) {
        const Token& t = lx.Peek();
        if (lx.Failed()) break;
        if (t.kind == TK_END) break;
        if (t.kind == TK_TEMPLATE) {
            if (!SkipTemplate(lx, tree)) break;
        } else if (AtObject(lx)) {
            XObject* obj = ParseObject(lx, tree, numbers, 0);
            if (!obj) break;
            tree.top.push_back(obj);
        } else {
            lx.Fail("unexpected token at top level");
        }
    }
    if (lx.Failed()) {
        error = lx.Error();
        return 0;
    }
    // The numbers' store is whole now: each object's numbers found in it.
    for (XObject& o : tree.objects)
        o.nums = std::span<const double>(tree.numbers.data() + o.numsAt, o.numsCount);
    return 1;
}
