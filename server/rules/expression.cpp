// Lexer, parser and evaluator of the rules expression language.
#include "rules/expression.h"

#include <cmath>
#include <optional>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace rules::expr {
namespace {

using nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Lexer

enum class TokenKind { End, Number, String, Identifier, Regex, Punct };

// One token of the input. Which fields count depends on `kind`: numbers fill `number`, the other
// kinds fill `text`, and the default-built token is the End marker.
struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;  // identifier, punctuation, string contents, regex source
  std::string flags;  // regex flags
  double number = 0;
  // Byte position in the source text where the token starts. Syntax errors report it.
  size_t offset = 0;
};

// Raised by both the lexer and the parser. Parse() catches it and turns it into a null result plus
// a message.
class SyntaxError : public std::runtime_error {
 public:
  SyntaxError(const std::string& what, size_t offset)
      : std::runtime_error(what + " at offset " + std::to_string(offset)) {}
};

// Plain range checks keep this independent of the C locale. A byte of 0x80 or above is no
// identifier character, so outside strings and regex literals non-ASCII text is a syntax error.
bool IsIdentStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Makes one pass over the text: each turn of the loop either skips one blank or appends one token.
// The order of the branches matters, because numbers and regex literals can begin with characters
// that are also punctuation.
std::vector<Token> Lex(const std::string& text) {
  // The first entry that matches wins, so a longer operator has to stand before its own prefixes.
  // With "==" ahead of "===", the text `a === b` would lex as "==" and then stop on the leftover
  // "=", which is no token.
  static const char* const kPuncts[] = {"===", "!==", "==", "!=", "<=", ">=", "&&", "||", "<",
                                        ">",   "!",   "+",  "-",  "*",  "/",  "%",  "?",  ":",
                                        "(",   ")",   ",",  ".",  "[",  "]"};
  std::vector<Token> tokens;
  size_t i = 0;
  // A "/" starts a regex literal only where an operand is expected, as in JavaScript.
  auto operandExpected = [&tokens]() {
    if (tokens.empty()) return true;
    const Token& last = tokens.back();
    // After ")" or "]" an operand has just ended, so `(a) / 2` divides, while in `matches(/x/)`
    // the slash follows "(" and opens a regex.
    if (last.kind == TokenKind::Punct) return last.text != ")" && last.text != "]";
    return false;
  };
  while (i < text.size()) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    Token token;
    token.offset = i;
    // A dot counts as part of a number when a digit follows, so `.5` is a number while `.length`
    // yields a "." token and a name.
    if (IsDigit(c) || (c == '.' && i + 1 < text.size() && IsDigit(text[i + 1]))) {
      size_t start = i;
      while (i < text.size() && (IsDigit(text[i]) || text[i] == '.')) ++i;
      if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
      }
      std::string digits = text.substr(start, i - start);
      char* end = nullptr;
      token.number = std::strtod(digits.c_str(), &end);
      // The scan above accepts more than a number can hold, and strtod has the last word: for
      // `1.2.3` it stops after `1.2`, and for `1e` after `1`, so both are refused instead of being
      // cut short.
      if (end != digits.c_str() + digits.size()) throw SyntaxError("bad number", start);
      token.kind = TokenKind::Number;
    } else if (IsIdentStart(c)) {
      size_t start = i;
      while (i < text.size() && IsIdentChar(text[i])) ++i;
      token.kind = TokenKind::Identifier;
      token.text = text.substr(start, i - start);
    } else if (c == '\'' || c == '"') {
      ++i;
      std::string value;
      bool closed = false;
      while (i < text.size()) {
        char d = text[i++];
        if (d == c) {
          closed = true;
          break;
        }
        if (d == '\\') {
          // A backslash as the very last character leaves `closed` false, so it is reported as an
          // unterminated string.
          if (i >= text.size()) break;
          char e = text[i++];
          switch (e) {
            case 'n': value += '\n'; break;
            case 't': value += '\t'; break;
            case 'r': value += '\r'; break;
            // Covers the backslash itself and both quote characters: the backslash is dropped and
            // the character after it is kept.
            default: value += e; break;
          }
        } else {
          value += d;
        }
      }
      if (!closed) throw SyntaxError("unterminated string", token.offset);
      token.kind = TokenKind::String;
      token.text = std::move(value);
    } else if (c == '/' && operandExpected()) {
      ++i;
      std::string source;
      bool closed = false;
      bool inClass = false;
      while (i < text.size()) {
        char d = text[i++];
        // The backslash stays in the source because the regex compiler needs it. Taking both
        // characters at once also keeps an escaped slash from ending the literal and an escaped
        // bracket from changing `inClass`.
        if (d == '\\' && i < text.size()) {
          source += d;
          source += text[i++];
          continue;
        }
        if (d == '[') inClass = true;
        if (d == ']') inClass = false;
        // Inside a character class a slash is an ordinary character, so `/[/]/` has the source
        // `[/]`.
        if (d == '/' && !inClass) {
          closed = true;
          break;
        }
        source += d;
      }
      if (!closed) throw SyntaxError("unterminated regular expression", token.offset);
      while (i < text.size() && IsIdentChar(text[i])) token.flags += text[i++];
      token.kind = TokenKind::Regex;
      token.text = std::move(source);
    } else {
      bool matched = false;
      for (const char* p : kPuncts) {
        std::string punct(p);
        // compare() clips the range at the end of the text, so a long operator tried against the
        // last character simply fails to match.
        if (text.compare(i, punct.size(), punct) == 0) {
          token.kind = TokenKind::Punct;
          token.text = punct;
          i += punct.size();
          matched = true;
          break;
        }
      }
      if (!matched) throw SyntaxError(std::string("unexpected character '") + c + "'", i);
    }
    tokens.push_back(std::move(token));
  }
  // The parser relies on this End token: Peek() reads tokens_[pos_] without a bounds check, and
  // the parser does not step past End.
  Token end;
  end.offset = text.size();
  tokens.push_back(end);
  return tokens;
}

// ---------------------------------------------------------------------------------------------
// Parser: precedence climbing with JavaScript's levels.

const std::set<std::string> kGlobals = {"auth", "now", "root", "data", "newData", "query"};

// Recursive descent in order of binding strength: ternary, binary, unary, postfix, primary. Each
// method starts at the current token, consumes what belongs to it and leaves pos_ on the first
// token it doesn't use. Failure is a SyntaxError, and the nodes built so far are freed as the
// unique_ptrs unwind.
class Parser {
 public:
  Parser(std::vector<Token> tokens, const std::set<std::string>& variables)
      : tokens_(std::move(tokens)), variables_(variables) {}

  std::unique_ptr<Node> ParseAll() {
    auto node = ParseTernary(0);
    // A complete expression may be followed by leftovers, as in `true false`. Without this check
    // the rest would be dropped silently and the rule would mean something else.
    if (Peek().kind != TokenKind::End) throw SyntaxError("unexpected '" + Peek().text + "'", Peek().offset);
    return node;
  }

 private:
  // Nesting is bounded so that a hostile rules file cannot exhaust the stack.
  static constexpr int kMaxDepth = 200;

  const Token& Peek() const { return tokens_[pos_]; }
  bool IsPunct(const char* p) const {
    return Peek().kind == TokenKind::Punct && Peek().text == p;
  }
  void Expect(const char* p) {
    if (!IsPunct(p)) throw SyntaxError(std::string("expected '") + p + "'", Peek().offset);
    ++pos_;
  }
  static std::unique_ptr<Node> Make(NodeKind kind, std::string name = {}) {
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->name = std::move(name);
    return node;
  }
  // `depth` grows with every method entered, not with every bracket. A pair of parentheses costs
  // four levels (ternary, binary, unary, postfix), so 49 nested pairs around a literal are
  // accepted and 50 are refused.
  void Guard(int depth) const {
    if (depth > kMaxDepth) throw SyntaxError("expression nested too deeply", Peek().offset);
  }

  std::unique_ptr<Node> ParseTernary(int depth) {
    Guard(depth);
    auto cond = ParseBinary(0, depth + 1);
    if (!IsPunct("?")) return cond;
    ++pos_;
    // Both branches are parsed as full ternaries, which makes the operator right-associative: `a ?
    // b : c ? d : e` reads as `a ? b : (c ? d : e)`.
    auto yes = ParseTernary(depth + 1);
    Expect(":");
    auto no = ParseTernary(depth + 1);
    auto node = Make(NodeKind::Ternary);
    node->kids.push_back(std::move(cond));
    node->kids.push_back(std::move(yes));
    node->kids.push_back(std::move(no));
    return node;
  }

  // A higher number binds tighter. -1 means the token is no binary operator, which ends the loop
  // in ParseBinary.
  static int Precedence(const Token& t) {
    if (t.kind != TokenKind::Punct) return -1;
    const std::string& p = t.text;
    if (p == "||") return 1;
    if (p == "&&") return 2;
    if (p == "==" || p == "!=" || p == "===" || p == "!==") return 3;
    if (p == "<" || p == "<=" || p == ">" || p == ">=") return 4;
    if (p == "+" || p == "-") return 5;
    if (p == "*" || p == "/" || p == "%") return 6;
    return -1;
  }

  // Consumes operators whose precedence is at least `minPrecedence` and leaves weaker ones to the
  // caller.
  std::unique_ptr<Node> ParseBinary(int minPrecedence, int depth) {
    Guard(depth);
    auto left = ParseUnary(depth + 1);
    // Each operator in a chain deepens the tree that evaluation will walk recursively.
    for (int chain = 1;; ++chain) {
      int prec = Precedence(Peek());
      if (prec < 0 || prec < minPrecedence) return left;
      // ParseAll reaches this loop at depth 1, so a flat run of 199 `||` operators passes and the
      // 200th is refused, although the parser itself would not recurse deeper for it.
      Guard(depth + chain);
      std::string op = Peek().text;
      ++pos_;
      // Asking for prec + 1 makes operators of equal strength group to the left. In `10 - 4 - 3`
      // the right side takes just 4, the loop folds `10 - 4` into `left`, and the result is 3, not
      // 9. In `1 + 2 * 3` the right side does take `2 * 3`, since 6 is at least 5 + 1.
      auto right = ParseBinary(prec + 1, depth + 1);
      auto node = Make(NodeKind::Binary, op);
      node->kids.push_back(std::move(left));
      node->kids.push_back(std::move(right));
      left = std::move(node);
    }
  }

  // The operand is another unary expression, so `!!a` works. Unary operators bind tighter than
  // binary ones and looser than postfix ones: `!a == b` is `(!a) == b`, while `-data.val()`
  // negates the result of the call.
  std::unique_ptr<Node> ParseUnary(int depth) {
    Guard(depth);
    if (IsPunct("!") || IsPunct("-")) {
      std::string op = Peek().text;
      ++pos_;
      auto node = Make(NodeKind::Unary, op);
      node->kids.push_back(ParseUnary(depth + 1));
      return node;
    }
    return ParsePostfix(depth + 1);
  }

  // Wraps the node built so far once per `.name` or `.name(...)`, so the last step ends up at the
  // root. `data.child('a').val()` becomes a Call "val" whose kids[0] is a Call "child" with the
  // kids `data` and `'a'`.
  std::unique_ptr<Node> ParsePostfix(int depth) {
    auto node = ParsePrimary(depth);
    for (int chain = 1;; ++chain) {
      // A long chain of members or calls deepens the tree just as nesting does, so its length
      // counts against the same limit.
      Guard(depth + chain);
      if (IsPunct(".")) {
        ++pos_;
        if (Peek().kind != TokenKind::Identifier)
          throw SyntaxError("expected a name after '.'", Peek().offset);
        std::string name = Peek().text;
        ++pos_;
        if (IsPunct("(")) {
          ++pos_;
          auto call = Make(NodeKind::Call, name);
          call->kids.push_back(std::move(node));
          if (!IsPunct(")")) {
            for (;;) {
              // A comma has to be followed by another argument: `f.g(a,)` fails because ")" can't
              // start an expression.
              call->kids.push_back(ParseTernary(depth + 1));
              if (IsPunct(",")) {
                ++pos_;
                continue;
              }
              break;
            }
          }
          Expect(")");
          node = std::move(call);
        } else {
          auto member = Make(NodeKind::Member, name);
          member->kids.push_back(std::move(node));
          node = std::move(member);
        }
      } else if (IsPunct("(")) {
        // Functions exist as methods of a value, so `data()` is refused while parsing instead of
        // failing at each evaluation.
        throw SyntaxError("only methods can be called", Peek().offset);
      } else {
        return node;
      }
    }
  }

  std::unique_ptr<Node> ParsePrimary(int depth) {
    Guard(depth);
    // This reference stays valid after pos_ moves on, because the token vector is not changed
    // after construction.
    const Token& t = Peek();
    switch (t.kind) {
      case TokenKind::Number: {
        auto node = Make(NodeKind::Literal);
        node->value = t.number;
        ++pos_;
        return node;
      }
      case TokenKind::String: {
        auto node = Make(NodeKind::Literal);
        node->value = t.text;
        ++pos_;
        return node;
      }
      case TokenKind::Regex: {
        auto node = Make(NodeKind::Regex);
        auto flags = std::regex::ECMAScript;
        // `i` is the one accepted flag. Any other is an error, so that a rule doesn't run with a
        // meaning different from what was written.
        for (char f : t.flags) {
          if (f == 'i') flags |= std::regex::icase;
          else throw SyntaxError(std::string("unsupported regex flag '") + f + "'", t.offset);
        }
        // The pattern is compiled here, once per parse. A bad pattern therefore rejects the rule
        // up front, and evaluations share the compiled object.
        try {
          node->regex = std::make_shared<const std::regex>(t.text, flags);
        } catch (const std::regex_error&) {
          throw SyntaxError("bad regular expression /" + t.text + "/", t.offset);
        }
        ++pos_;
        return node;
      }
      case TokenKind::Identifier: {
        std::string name = t.text;
        size_t offset = t.offset;
        ++pos_;
        // `true`, `false` and `null` become plain literals. Other names are checked now, so a
        // misspelled global or an unbound $name is a parse error and not a rule that quietly
        // evaluates to false.
        auto node = Make(NodeKind::Literal);
        if (name == "true") node->value = true;
        else if (name == "false") node->value = false;
        else if (name == "null") node->value = nullptr;
        else if (kGlobals.count(name) || (name[0] == '$' && variables_.count(name)))
          node = Make(NodeKind::Identifier, name);
        else
          throw SyntaxError("unknown name '" + name + "'", offset);
        return node;
      }
      case TokenKind::Punct: {
        if (t.text == "(") {
          ++pos_;
          // Parentheses leave no node of their own: they show in the shape of the tree alone. The
          // inner expression starts again at the weakest level, the ternary.
          auto inner = ParseTernary(depth + 1);
          Expect(")");
          return inner;
        }
        if (t.text == "[") {
          ++pos_;
          auto list = Make(NodeKind::List);
          // Unlike a parenthesised expression, a list may be empty.
          if (!IsPunct("]")) {
            for (;;) {
              list->kids.push_back(ParseTernary(depth + 1));
              if (IsPunct(",")) {
                ++pos_;
                continue;
              }
              break;
            }
          }
          Expect("]");
          return list;
        }
        throw SyntaxError("unexpected '" + t.text + "'", t.offset);
      }
      case TokenKind::End:
        break;
    }
    throw SyntaxError("unexpected end of expression", t.offset);
  }

  std::vector<Token> tokens_;
  size_t pos_ = 0;
  // Held by reference, so the caller's set has to outlive the parser.
  const std::set<std::string>& variables_;
};

// ---------------------------------------------------------------------------------------------
// Evaluator

// A rule that errors is false; errors unwind evaluation to Holds() and never leave this file.
struct EvalError {};
// Evaluation reached something the context marks as not known yet.
struct NotKnown {};

// The result of evaluating a node. `type` says which of the other fields hold something. `source`
// and `regex` are borrowed pointers: the data source and the expression tree must outlive the
// value.
struct Value {
  enum class Type { Null, Bool, Number, String, Object, Snapshot, Regex, List };
  Type type = Type::Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  json object;  // Object, List
  const DataSource* source = nullptr;  // Snapshot
  std::vector<std::string> path;       // Snapshot
  const std::regex* regex = nullptr;   // Regex
  std::vector<Value> items;            // List
};

Value Null() { return {}; }
Value Bool(bool b) {
  Value v;
  v.type = Value::Type::Bool;
  v.boolean = b;
  return v;
}
Value Number(double n) {
  Value v;
  v.type = Value::Type::Number;
  v.number = n;
  return v;
}
Value String(std::string s) {
  Value v;
  v.type = Value::Type::String;
  v.string = std::move(s);
  return v;
}
// Records a place in the data without reading it. The data source is asked when a method such as
// val() or exists() needs an answer, so `data.parent().child('x')` costs nothing until then.
Value Snapshot(const DataSource* source, std::vector<std::string> path) {
  if (!source) throw EvalError{};  // newData in a read rule
  Value v;
  v.type = Value::Type::Snapshot;
  v.source = source;
  v.path = std::move(path);
  return v;
}
// Every JSON number becomes a double, so integers beyond 2^53 are rounded. Objects and arrays both
// end up as Type::Object; Type::List is kept for lists written in the rule.
Value FromJson(const json& j) {
  if (j.is_null()) return Null();
  if (j.is_boolean()) return Bool(j.get<bool>());
  if (j.is_number()) return Number(j.get<double>());
  if (j.is_string()) return String(j.get<std::string>());
  Value v;
  v.type = Value::Type::Object;
  v.object = j;
  return v;
}

// The standard library's regex engine recurses about once per character matched: a few thousand
// characters overflow a 1 MB thread stack. Rules match short values (digits, ids, addresses), so a
// longer text is an error (and the rule false) rather than a way to crash the server.
constexpr size_t kMaxMatchLength = 1000;

// Lengths count code points, which is what JavaScript reports for text outside the astral planes.
double Utf8Length(const std::string& s) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so each character counts once
  // at its first byte: "né" is three bytes long and has length 2.
  double n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Changes ASCII letters alone. The bytes of multi-byte UTF-8 characters fall outside both ranges,
// so they stay intact and `É` is left as it is.
std::string AsciiCase(std::string s, bool upper) {
  for (char& c : s) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// Empty segments are dropped, so "/a//b/" and "a/b" name the same place and give the same cache
// key.
std::vector<std::string> SplitPath(const std::string& text) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : text) {
    if (c == '/') {
      if (!current.empty()) parts.push_back(std::move(current));
      // The string may just have been moved from, which leaves its content unspecified; clear()
      // makes it usable again.
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

// Walks the tree recursively for one Judge() call. Failure and missing knowledge travel as the
// exceptions EvalError and NotKnown, so the methods that return a Value don't have to pass on a
// status.
class Evaluator {
 public:
  // cache_ may point at own_ inside this very object, so an evaluator must not be copied or moved.
  // The context is kept by reference and has to outlive it.
  explicit Evaluator(const Context& context) : c_(context), cache_(context.cache ? context.cache : &own_) {}

  Value Eval(const Node& node) {
    switch (node.kind) {
      case NodeKind::Literal:
        return FromJson(node.value);
      case NodeKind::Regex: {
        Value v;
        v.type = Value::Type::Regex;
        v.regex = node.regex.get();
        return v;
      }
      case NodeKind::List: {
        Value v;
        v.type = Value::Type::List;
        for (const auto& kid : node.kids) v.items.push_back(Eval(*kid));
        return v;
      }
      case NodeKind::Identifier:
        return Identifier(node.name);
      case NodeKind::Member:
        return Member(Eval(*node.kids[0]), node.name);
      case NodeKind::Call: {
        Value target = Eval(*node.kids[0]);
        std::vector<Value> args;
        // Arguments are evaluated before the method is looked up, so an error or an unknown in any
        // of them ends the call whatever the method is.
        for (size_t i = 1; i < node.kids.size(); ++i) args.push_back(Eval(*node.kids[i]));
        return Call(target, node.name, args);
      }
      case NodeKind::Unary: {
        Value v = Eval(*node.kids[0]);
        // There is no truthiness: `!data.val()` on a null value is an error and makes the rule
        // false, where JavaScript would yield true.
        if (node.name == "!") return Bool(!AsBool(v));
        if (v.type != Value::Type::Number) throw EvalError{};
        return Number(-v.number);
      }
      case NodeKind::Ternary: {
        std::optional<bool> condition = TryBool(*node.kids[0]);
        // With a known condition the other branch isn't evaluated, so errors in it do no harm.
        if (condition) return *condition ? Eval(*node.kids[1]) : Eval(*node.kids[2]);
        // Not known which branch: known only if both branches agree on a boolean.
        std::optional<bool> yes, no;
        try {
          // Take `newData.exists() ? auth != null : false` with newData unknown and nobody signed
          // in: both branches are false, so the result is false without knowing the condition. A
          // branch that fails or isn't a boolean settles nothing, hence the NotKnown above.
          yes = TryBool(*node.kids[1]);
          no = TryBool(*node.kids[2]);
        } catch (const EvalError&) {
          throw NotKnown{};
        }
        if (yes && no && *yes == *no) return Bool(*yes);
        throw NotKnown{};
      }
      case NodeKind::Binary:
        return Binary(node);
    }
    throw EvalError{};
  }

  // Accepts real booleans alone: a rule that yields 1 or "yes" is an error, not true.
  static bool AsBool(const Value& v) {
    if (v.type != Value::Type::Bool) throw EvalError{};
    return v.boolean;
  }

 private:
  // The boolean value of node, or nullopt when it depends on something not known yet.
  std::optional<bool> TryBool(const Node& node) {
    try {
      return AsBool(Eval(node));
    } catch (const NotKnown&) {
      return std::nullopt;
    }
  }

  Value Identifier(const std::string& name) {
    if (name == "now") return Number(static_cast<double>(c_.nowMs));
    if (name == "root") return Snapshot(c_.before, {});
    if (name == "data") {
      // The flag is tested before the source is touched. An unknown must surface as NotKnown, not
      // as the error that Snapshot() raises for a null source; the same goes for newData below.
      if (c_.dataUnknown) throw NotKnown{};
      return Snapshot(c_.before, c_.path);
    }
    if (name == "newData") {
      if (c_.newDataUnknown) throw NotKnown{};
      return Snapshot(c_.after, c_.path);
    }
    if (name == "auth") {
      // Being signed out is null, so `auth != null` works as a test, while `auth.uid` is then an
      // error because null has no members.
      if (!c_.auth || !c_.auth->present) return Null();
      json a = {{"uid", c_.auth->uid},
                {"token", c_.auth->token.is_object() ? c_.auth->token : json::object()}};
      // The reference points into `a` and is still in use when "provider" is added. That holds
      // because nlohmann::json keeps objects in a std::map by default, where inserting doesn't
      // move existing entries.
      const json& token = a["token"];
      auto fb = token.find("firebase");
      if (fb != token.end() && fb->is_object() && fb->contains("sign_in_provider"))
        a["provider"] = (*fb)["sign_in_provider"];
      else
        a["provider"] = "password";
      return FromJson(a);
    }
    if (name == "query") {
      // The flags start as false because a missing field reads as null, which would be an error in
      // `query.orderByKey || ...`. Limits that aren't set stay null, so `query.limitToFirst <=
      // 100` is an error, and the rule false, for a query without a limit.
      json q = {{"orderByKey", false},     {"orderByValue", false}, {"orderByPriority", false},
                {"orderByChild", nullptr}, {"startAt", nullptr},    {"endAt", nullptr},
                {"equalTo", nullptr},      {"limitToFirst", nullptr}, {"limitToLast", nullptr}};
      if (const Query* query = c_.query) {
        // At most one ordering field is set. Any other non-empty name is taken as the child to
        // order by.
        if (query->orderBy == "$key") q["orderByKey"] = true;
        else if (query->orderBy == "$value") q["orderByValue"] = true;
        else if (query->orderBy == "$priority") q["orderByPriority"] = true;
        else if (!query->orderBy.empty()) q["orderByChild"] = query->orderBy;
        if (query->startAt) q["startAt"] = *query->startAt;
        if (query->endAt) q["endAt"] = *query->endAt;
        if (query->equalTo) q["equalTo"] = *query->equalTo;
        if (query->limitToFirst) q["limitToFirst"] = *query->limitToFirst;
        if (query->limitToLast) q["limitToLast"] = *query->limitToLast;
      }
      return FromJson(q);
    }
    if (c_.variables) {
      auto it = c_.variables->find(name);
      // Bound variables are strings even when they look like numbers, so `$id == 5` is false for
      // the key "5". A bound name is found before variablesUnknown is consulted and therefore
      // counts as known.
      if (it != c_.variables->end()) return String(it->second);
    }
    if (c_.variablesUnknown) throw NotKnown{};
    throw EvalError{};
  }

  // A missing key gives null, but a member of null is an error. For a claim that isn't there,
  // `auth.token.a` is null while `auth.token.a.b` fails the rule.
  static Value Member(const Value& target, const std::string& name) {
    if (target.type == Value::Type::String && name == "length")
      return Number(Utf8Length(target.string));
    if (target.type == Value::Type::Object && target.object.is_object()) {
      auto it = target.object.find(name);
      return it == target.object.end() ? Null() : FromJson(*it);
    }
    throw EvalError{};
  }

  const json& Fetch(const Value& snapshot) { return cache_->Get(*snapshot.source, snapshot.path); }
  const json& Fetch(const Value& snapshot, const std::vector<std::string>& path) {
    return cache_->Get(*snapshot.source, path);
  }
  // For tests of presence and type only.
  const json& ShapeOf(const Value& snapshot) { return cache_->Shape(*snapshot.source, snapshot.path); }
  const json& ShapeOf(const Value& snapshot, const std::vector<std::string>& path) {
    return cache_->Shape(*snapshot.source, path);
  }

  // The argument may hold several segments: `child('a/b')` equals `child('a').child('b')`.
  static std::vector<std::string> ChildPath(const Value& snapshot, const Value& arg) {
    if (arg.type != Value::Type::String) throw EvalError{};
    std::vector<std::string> path = snapshot.path;
    for (auto& part : SplitPath(arg.string)) path.push_back(std::move(part));
    return path;
  }

  // Strings and snapshots are the two types with methods. Calling one on anything else, null
  // included, is an error.
  Value Call(const Value& target, const std::string& name, const std::vector<Value>& args) {
    if (target.type == Value::Type::Snapshot) return SnapshotCall(target, name, args);
    if (target.type == Value::Type::String) return StringCall(target.string, name, args);
    throw EvalError{};
  }

  Value SnapshotCall(const Value& s, const std::string& name, const std::vector<Value>& args) {
    auto arity = [&](size_t n) {
      if (args.size() != n) throw EvalError{};
    };
    if (name == "child") {
      arity(1);
      return Snapshot(s.source, ChildPath(s, args[0]));
    }
    if (name == "parent") {
      arity(0);
      // The root has no parent, and `end() - 1` on an empty path would be undefined behaviour.
      if (s.path.empty()) throw EvalError{};
      std::vector<std::string> up(s.path.begin(), s.path.end() - 1);
      return Snapshot(s.source, std::move(up));
    }
    if (name == "val") {
      arity(0);
      // Reads the whole subtree, unlike the presence and type tests below, which get by with the
      // shape.
      return FromJson(Fetch(s));
    }
    if (name == "exists") {
      arity(0);
      return Bool(!ShapeOf(s).is_null());
    }
    if (name == "hasChild") {
      arity(1);
      return Bool(!ShapeOf(s, ChildPath(s, args[0])).is_null());
    }
    if (name == "hasChildren") {
      if (args.empty()) {
        const json& v = ShapeOf(s);
        return Bool((v.is_object() || v.is_array()) && !v.empty());
      }
      arity(1);
      if (args[0].type != Value::Type::List) throw EvalError{};
      // Each item has to be a string and may itself be a path. The first absent child settles the
      // answer.
      for (const Value& item : args[0].items)
        if (ShapeOf(s, ChildPath(s, item)).is_null()) return Bool(false);
      return Bool(true);
    }
    if (name == "isNumber") {
      arity(0);
      return Bool(ShapeOf(s).is_number());
    }
    if (name == "isString") {
      arity(0);
      return Bool(ShapeOf(s).is_string());
    }
    if (name == "isBoolean") {
      arity(0);
      return Bool(ShapeOf(s).is_boolean());
    }
    if (name == "getPriority") {
      arity(0);
      return Null();  // priorities are not stored
    }
    throw EvalError{};
  }

  static Value StringCall(const std::string& s, const std::string& name,
                          const std::vector<Value>& args) {
    auto stringArg = [&](size_t i) -> const std::string& {
      // A missing or non-string argument is an error, so nothing is converted: `contains(5)`
      // doesn't search for "5".
      if (i >= args.size() || args[i].type != Value::Type::String) throw EvalError{};
      return args[i].string;
    };
    if (name == "contains") return Bool(s.find(stringArg(0)) != std::string::npos);
    // rfind with position 0 tries a match at the start alone, which avoids scanning the rest of
    // the string.
    if (name == "beginsWith") return Bool(s.rfind(stringArg(0), 0) == 0);
    if (name == "endsWith") {
      const std::string& end = stringArg(0);
      // The length test comes first because the unsigned subtraction would wrap around for a
      // suffix longer than the string.
      return Bool(s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0);
    }
    if (name == "replace") {
      const std::string& from = stringArg(0);
      const std::string& to = stringArg(1);
      // An empty search text is found at every position without moving `pos` forward, so the loop
      // below would not end.
      if (from.empty()) return String(s);
      std::string out;
      size_t pos = 0;
      // Searches the original string, so inserted text is not replaced again. For "a-b-c" with "-"
      // to "+", the hits at 1 and 3 append "a+" and "b+", and the tail "c" follows the loop.
      for (size_t hit; (hit = s.find(from, pos)) != std::string::npos; pos = hit + from.size())
        out += s.substr(pos, hit - pos) + to;
      out += s.substr(pos);
      return String(out);
    }
    if (name == "toLowerCase" && args.empty()) return String(AsciiCase(s, false));
    if (name == "toUpperCase" && args.empty()) return String(AsciiCase(s, true));
    if (name == "matches") {
      // The pattern has to be a regex literal; a string is not compiled at run time.
      if (args.size() != 1 || args[0].type != Value::Type::Regex) throw EvalError{};
      // Counts bytes, not characters: 501 two-byte letters make 1002 bytes and are over the limit.
      if (s.size() > kMaxMatchLength) throw EvalError{};
      try {
        // Finds a match anywhere in the text, so `/[0-9]+/` accepts "a1b". A rule about the whole
        // value needs `^` and `$`.
        return Bool(std::regex_search(s, *args[0].regex));
      } catch (const std::regex_error&) {
        throw EvalError{};
      }
    }
    throw EvalError{};
  }

  static bool Equal(const Value& a, const Value& b) {
    using T = Value::Type;
    // Comparing a snapshot, as in `data == null`, raises an error instead of returning false.
    // Returning false would make `data != null` true whatever the data holds; the rule has to
    // compare data.val().
    if (a.type == T::Snapshot || b.type == T::Snapshot || a.type == T::Regex ||
        b.type == T::Regex || a.type == T::List || b.type == T::List)
      throw EvalError{};
    // Values of different types are unequal and nothing is converted, so `1 == '1'` is false. That
    // is why `==` and `===` can share this function.
    if (a.type != b.type) return false;
    switch (a.type) {
      case T::Null: return true;
      case T::Bool: return a.boolean == b.boolean;
      case T::Number: return a.number == b.number;
      case T::String: return a.string == b.string;
      case T::Object: return a.object == b.object;
      default: return false;
    }
  }

  Value Binary(const Node& node) {
    const std::string& op = node.name;
    // With an unknown operand, the other one may still settle the result.
    if (op == "&&") {
      std::optional<bool> left = TryBool(*node.kids[0]);
      // A false left side ends the evaluation, which lets `auth != null && auth.uid == $uid` guard
      // its own second half.
      if (left && !*left) return Bool(false);
      std::optional<bool> right = TryBool(*node.kids[1]);
      if (right && !*right) return Bool(false);
      if (left && right) return Bool(true);
      throw NotKnown{};
    }
    if (op == "||") {
      std::optional<bool> left = TryBool(*node.kids[0]);
      if (left && *left) return Bool(true);
      std::optional<bool> right;
      try {
        right = TryBool(*node.kids[1]);
      } catch (const EvalError&) {
        // A known left side is false at this point, so the error on the right decides. An unknown
        // one might still turn out true, and then the right side would not have been reached at
        // all.
        if (left) throw;
        throw NotKnown{};  // false or an error, depending on the left side: false either way
      }
      if (right && *right) return Bool(true);
      if (left && right) return Bool(false);
      throw NotKnown{};
    }
    // The remaining operators need both values, so an unknown or an error in either operand ends
    // the evaluation here.
    Value a = Eval(*node.kids[0]);
    Value b = Eval(*node.kids[1]);
    using T = Value::Type;
    if (op == "==" || op == "===") return Bool(Equal(a, b));
    if (op == "!=" || op == "!==") return Bool(!Equal(a, b));
    // Joins two strings and nothing else. A string plus a number falls through to the number check
    // below and is an error.
    if (op == "+" && a.type == T::String && b.type == T::String) return String(a.string + b.string);
    if (op == "<" || op == "<=" || op == ">" || op == ">=") {
      // Both operands must share a type. Strings compare byte by byte, so '10' < '9' is true
      // although 10 < 9 is false.
      int cmp;
      if (a.type == T::Number && b.type == T::Number)
        cmp = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
      else if (a.type == T::String && b.type == T::String)
        cmp = a.string.compare(b.string) < 0 ? -1 : (a.string == b.string ? 0 : 1);
      else
        throw EvalError{};
      if (op == "<") return Bool(cmp < 0);
      if (op == "<=") return Bool(cmp <= 0);
      if (op == ">") return Bool(cmp > 0);
      return Bool(cmp >= 0);
    }
    if (a.type != T::Number || b.type != T::Number) throw EvalError{};
    double result;
    if (op == "+") result = a.number + b.number;
    else if (op == "-") result = a.number - b.number;
    else if (op == "*") result = a.number * b.number;
    else if (op == "/") {
      // Division by zero is an error, not infinity as in JavaScript; otherwise `x / 0 > 5` could
      // grant access.
      if (b.number == 0) throw EvalError{};
      result = a.number / b.number;
    } else if (op == "%") {
      if (b.number == 0) throw EvalError{};
      // The result takes the sign of the left operand, as in JavaScript: -7 % 3 is -1.
      result = std::fmod(a.number, b.number);
    } else {
      throw EvalError{};
    }
    // Catches overflow such as 1e308 * 10, so that infinity or NaN doesn't reach a comparison.
    if (!std::isfinite(result)) throw EvalError{};
    return Number(result);
  }

  const Context& c_;
  Cache own_;
  Cache* cache_;
};

}  // namespace

// The key includes the source's address, which keeps the same path before and after a write apart.
// Entries are not refreshed, so a source must stay alive and unchanged while the cache is in use.
// The returned reference survives later insertions because std::map doesn't move its entries.
const json& Cache::Get(const DataSource& source, const std::vector<std::string>& path) {
  auto key = std::make_pair(&source, path);
  auto it = values.find(key);
  if (it == values.end()) it = values.emplace(std::move(key), source.Get(path)).first;
  return it->second;
}

const json& Cache::Shape(const DataSource& source, const std::vector<std::string>& path) {
  auto key = std::make_pair(&source, path);
  // A full value can answer any question about shape, so it is preferred over asking the source.
  // The reverse doesn't hold: shapes go into their own map, so that Get() can't hand one out as
  // the real value.
  if (auto it = values.find(key); it != values.end()) return it->second;
  auto it = shapes.find(key);
  if (it == shapes.end()) it = shapes.emplace(std::move(key), source.Shape(path)).first;
  return it->second;
}

// On failure returns null and, if `error` is given, stores the message there. On success `error`
// is left untouched.
std::unique_ptr<Node> Parse(const std::string& text, const std::set<std::string>& variables,
                            std::string* error) {
  try {
    Parser parser(Lex(text), variables);
    return parser.ParseAll();
  } catch (const SyntaxError& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

// An unknown verdict counts as not holding, so a caller that uses this function doesn't grant
// access on incomplete information.
bool Holds(const Node& node, const Context& context) {
  return Judge(node, context) == Verdict::kTrue;
}

Verdict Judge(const Node& node, const Context& context) {
  try {
    Evaluator evaluator(context);
    // The final AsBool has to sit inside the try block, because a result that isn't a boolean
    // raises EvalError too. NotKnown and EvalError don't derive from std::exception, so each needs
    // its own handler below.
    return Evaluator::AsBool(evaluator.Eval(node)) ? Verdict::kTrue : Verdict::kFalse;
  } catch (const NotKnown&) {
    return Verdict::kUnknown;
  } catch (const EvalError&) {
    return Verdict::kFalse;
  } catch (const std::exception&) {
    return Verdict::kFalse;  // a data source that fails mid-rule denies, like any other error
  }
}

}  // namespace rules::expr
