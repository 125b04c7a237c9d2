// Encoding helpers of the web layer: marker extraction, header lines, cookie
// lists, Base64, and the Set-Cookie collection built on them.
#include <gtest/gtest.h>

#include <QString>

#include "core/text_rules.h"
#include "web/web_request.h"
#include "web/web_text.h"

// Readable QString values in failure messages.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace jxc {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

TEST(WebTextTest, SplitTextKeepsInnerAndLeadingEmptyPiecesButNotATrailingOne) {
  struct Case {
    QString text, separator;
    QStringList pieces;
  };
  const Case cases[] = {
      {"", "; ", {}},
      {"a", "; ", {"a"}},
      {"a; b", "; ", {"a", "b"}},
      {"a; ; b", "; ", {"a", "", "b"}},
      {"; a", "; ", {"", "a"}},
      {"a; ", "; ", {"a"}},
      {"a; ; ", "; ", {"a", ""}},
      {"; ", "; ", {""}},
      {"\r\nx: 1\r\n", kCrLf, {"", "x: 1"}},
      {"abc", "", {"abc"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitText(c.text, c.separator), c.pieces) << c.text.toStdString();
}

TEST(WebTextTest, TextBetweenFindsTheFirstLeftMarkerAndTheNextRightOne) {
  struct Case {
    QString text, left, right, expected;
  };
  const QString block = QStringLiteral("Server: x\r\nDate: Tue, 05 Mar 2024 06:07:09 GMT\r\nX: y\r\n");
  const Case cases[] = {
      // The blank after the colon stays: nothing is trimmed.
      {block, "Date:", kCrLf, " Tue, 05 Mar 2024 06:07:09 GMT"},
      {"Server: x\r\nX: y\r\n", "Date:", kCrLf, ""},
      {"Server: x\r\nDate: Tue, 05 Mar 2024 06:07:09 GMT", "Date:", kCrLf, ""},  // no line end after it
      {"date: Tue\r\n", "Date:", kCrLf, ""},                                     // case-sensitive
      {"a=1 b=2 a=3;", "a=", " ", "1"},                                          // the first left marker wins
      {"<a>x</a><a>y</a>", "<a>", "</a>", "x"},
      {"]x[", "[", "]", ""},  // the right marker is searched after the left one
      {"[]", "[", "]", ""},
      {"input name=\"user\" value", "name=#引号", "#引号", "user"},
      {"name=user\"", "name=#引号", "#引号", ""},
      {"中文标记甲内容乙", "甲", "乙", "内容"},
      {"", "a", "b", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TextBetween(c.text, c.left, c.right), c.expected) << c.text.toStdString();
}

TEST(WebTextTest, TextBeforeAndHeaderNameAndValue) {
  EXPECT_EQ(TextBefore("Set-Cookie: a=1", ": "), "Set-Cookie");
  EXPECT_EQ(TextBefore("Set-Cookie:a=1", ": "), "");
  EXPECT_EQ(TextBefore("", ": "), "");

  struct Case {
    QString line, name, value;
  };
  const Case cases[] = {
      {"X-Time: 12:30", "X-Time", "12:30"},  // only the first colon separates
      {"Referer: http://h:81/p", "Referer", "http://h:81/p"},
      {"  Accept :  */*  ", "Accept", "*/*"},
      {QStringLiteral("名\u3000: \u3000值\u3000"), "名", "值"},  // full-width blanks trim too
      {"Tab:\tx\t", "Tab", "\tx\t"},                             // tabs are not blanks
      {"no colon", "", ""},
      {":", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeaderName(c.line), c.name) << c.line.toStdString();
    EXPECT_EQ(HeaderValue(c.line), c.value) << c.line.toStdString();
  }
}

TEST(WebTextTest, CapitaliseHeaderNamesRaisesEachHyphenPartAndDropsLinesWithoutColon) {
  struct Case {
    QString block, expected;
  };
  const Case cases[] = {
      {"\r\naccept: */*\r\nuser-agent: x", "Accept: */*\r\nUser-Agent: x"},
      {"x-REQUESTED-with: XMLHttpRequest", "X-REQUESTED-With: XMLHttpRequest"},
      {"content-type: text/xml\r\n", "Content-Type: text/xml"},
      {"a\r\n\r\nb: 1\r\nno colon here", "B: 1"},
      {"", ""},
      {"\r\n\r\n", ""},
      // Only ASCII letters rise; the value keeps its case.
      {QStringLiteral("ä-b: x-y\r\n中文-c: v"), QStringLiteral("ä-B: x-y\r\n中文-C: v")},
      // Odd names keep every character: the hyphen a split loses comes back from the line.
      {"x-: v", "X-: v"},
      {"-a: v", "-A: v"},
      {"a--b: v", "A--B: v"},
      {"a--: v", "A--: v"},
      {"-: v", "-: v"},
      {": v", ": v"},
      {"1x-9y: v", "1x-9y: v"},
  };
  for (const Case& c : cases) EXPECT_EQ(CapitaliseHeaderNames(c.block), c.expected) << c.block.toStdString();
}

TEST(WebTextTest, CookieNameIsTheTrimmedTextBeforeTheFirstEquals) {
  EXPECT_EQ(CookieName(" sid =abc=def"), "sid");
  EXPECT_EQ(CookieName("flag"), "flag");
  EXPECT_EQ(CookieName(" flag "), "flag");
  EXPECT_EQ(CookieName("=x"), "");
  EXPECT_EQ(CookieName(""), "");
}

TEST(WebTextTest, MergeCookiesPutsNewItemsFirstAndDropsDeletedOnes) {
  struct Case {
    QString oldText, newText, merged, newAfter;
  };
  const Case cases[] = {
      {"a=1; b=2", "b=3", "b=3; a=1", "b=3"},
      {"a=1;", "a=1", "a=1", "a=1"},
      {"a=1", "a=deleted", "", "a=deleted"},
      {"sid=old; x=1", "sid=new; x=deleted", "sid=new", "sid=new; x=deleted"},
      {"a=1; b=2", "", "a=1; b=2", ""},
      {"", "c=3", "c=3", "c=3"},
      {"", "", "", ""},
      {"  a=1  ", " b=2; ", "b=2; a=1", "b=2; "},  // trimmed, a trailing ";" gets its blank
      {"a=1; a=2", "", "a=1", ""},                 // one item per name from the old text
      {"x=deleted", "y=2", "y=2", "y=2"},
      {"k=v", "q", "q; k=v", "q"},  // items shorter than "=deleted" stay
      {"a=1; b=2; a=1", "b=2", "b=2; a=1", "b=2"},
  };
  for (const Case& c : cases) {
    QString oldText = c.oldText;
    QString newText = c.newText;
    const QString result = MergeCookies(oldText, newText);
    EXPECT_EQ(result, c.merged) << c.oldText.toStdString() << " + " << c.newText.toStdString();
    EXPECT_EQ(oldText, c.merged) << "the old variable receives the result";
    EXPECT_EQ(newText, c.newAfter);
  }
}

TEST(WebTextTest, RemoveDuplicatesKeepsTheFirstOfEachItem) {
  EXPECT_EQ(RemoveDuplicates("x; y; x", "; "), "x; y");
  EXPECT_EQ(RemoveDuplicates("x; X; x; y; y", "; "), "x; X; y");
  EXPECT_EQ(RemoveDuplicates("a|b|a|", "|"), "a|b");
  EXPECT_EQ(RemoveDuplicates("; ; a", "; "), "; a");
  EXPECT_EQ(RemoveDuplicates("", "; "), "");
  EXPECT_EQ(RemoveDuplicates("solo", "; "), "solo");
}

TEST(WebTextTest, Base64EncodeIsStandardWithPaddingAndNoLineBreaks) {
  EXPECT_EQ(Base64Encode("abc"), "YWJj");
  EXPECT_EQ(Base64Encode("ab"), "YWI=");
  EXPECT_EQ(Base64Encode("a"), "YQ==");
  EXPECT_EQ(Base64Encode(""), "");
  EXPECT_EQ(Base64Encode(QByteArray("\xfb\xff\xbf", 3)), "+/+/");
  // The proxy credentials are encoded over their GBK bytes.
  EXPECT_EQ(Base64Encode(ToGbk(QStringLiteral("用户:密码"))), "08O7pzrD3MLr");
  const QString longText = Base64Encode(QByteArray(3000, 'x'));
  EXPECT_EQ(longText.size(), 4000);
  EXPECT_FALSE(longText.contains(u'\n'));
}

TEST(WebTextTest, CaseInsensitiveSearchFoldsAsciiLettersOnly) {
  EXPECT_EQ(IndexOfAsciiCi("xx cOOKIE: a", "Cookie:"), 3);
  EXPECT_EQ(IndexOfAsciiCi(QStringLiteral("\u212Aey"), "key"), -1);  // the Kelvin sign is not a k
  EXPECT_EQ(IndexOfAsciiCi("abc", ""), 0);
  EXPECT_EQ(IndexOfAsciiCi("abc", "abcd"), -1);
  EXPECT_EQ(RemoveAllAsciiCi("Cookie: a=1; COOKIE:b=2cookie:", "Cookie:"), " a=1; b=2");
}

TEST(WebTextTest, CollectSetCookiesTakesTheNameValuePairOfEachSetCookieLine) {
  struct Case {
    QString headers, cookies;
  };
  const Case cases[] = {
      {"Set-Cookie: sid=abc; path=/\r\nSet-Cookie: lang=zh\r\n", "sid=abc; lang=zh"},
      {"Content-Type: text/html\r\nSet-Cookie: a=1; HttpOnly\r\n", "a=1"},
      {"set-cookie: a=1\r\nSet-Cookie:b=2\r\n", ""},  // exact name, then ": "
      {"Set-Cookie: a=1", "a=1"},                     // last line without a line end
      {"", ""},
      // Lines without a value give empty items; a trailing separator goes.
      {"Set-Cookie: \r\nSet-Cookie: ;path=/\r\nSet-Cookie: a=1\r\n", "; ; a=1"},
      {"Set-Cookie: \r\n", ""},
      {"Set-Cookie:\r\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CollectSetCookies(c.headers), c.cookies) << c.headers.toStdString();
}

TEST(WebTextTest, HelpersStayLinearOnAMegabyteOfHeaders) {
  QString block;
  for (int i = 0; block.size() < 1024 * 1024; ++i)
    block += QStringLiteral("x-header-%1: value %1\r\nSet-Cookie: c%2=v\r\n").arg(i).arg(i % 500);
  const QString capitalised = CapitaliseHeaderNames(block);
  EXPECT_TRUE(capitalised.startsWith("X-Header-0: value 0\r\nSet-Cookie: c0=v"));
  EXPECT_EQ(TextBetween(block, "Date:", kCrLf), "");
  const QString cookies = CollectSetCookies(block);
  QString old = QStringLiteral("c1=old; z=1");
  QString fresh = cookies;
  const QString merged = MergeCookies(old, fresh);
  EXPECT_TRUE(merged.startsWith("c0=v; c1=v; c2=v"));
  EXPECT_TRUE(merged.endsWith("c499=v; z=1"));
  EXPECT_EQ(SplitText(merged, "; ").size(), 501);
  // No line separator at all: one piece, no crash.
  const QString noLines(1024 * 1024, u'a');
  EXPECT_EQ(CapitaliseHeaderNames(noLines), "");
  EXPECT_EQ(CollectSetCookies(noLines), "");
}

}  // namespace
}  // namespace jxc
