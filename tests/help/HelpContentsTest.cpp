/*
 * Checks ParseSitemap by feeding it small HTML sitemaps and comparing the resulting topic tree as
 * one line of text. Topic builds the markup of a single entry, and Describe flattens the parsed
 * tree recursively, so nesting, order, names and pages are all compared in one string.
 */
#include "app/HelpContents.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace td {
namespace {

// "name(local)[children]" for compact comparisons.
QString Describe(const std::vector<HelpTopic>& topics) {
    QStringList parts;
    for (const HelpTopic& topic : topics) {
        QString part = topic.name;
        // Parentheses appear just for topics with a page and brackets for those with children, so
        // "Intro[Deep(d.html)]" also proves that Intro has no page.
        if (!topic.local.isEmpty()) part += u'(' + topic.local + u')';
        if (!topic.children.empty()) part += u'[' + Describe(topic.children) + u']';
        parts << part;
    }
    return parts.join(u',');
}

// Passing both values to one arg() call fills them in a single pass, so a "%2" inside a name would
// not be replaced.
QString Topic(const char* name, const char* local) {
    return QStringLiteral("<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"%1\">"
                          "<param name=\"Local\" value=\"%2\"></object>")
        .arg(QString::fromLatin1(name), QString::fromLatin1(local));
}

TEST(HelpContentsTest, ReadsNestedTopics) {
    const struct {
        const char* what;
        QString html;
        const char* expected;
    } cases[] = {
        {"flat list",
         "<ul>" + Topic("A", "a.html") + Topic("B", "b.html") + "</ul>",
         "A(a.html),B(b.html)"},
        {"nested lists and the site properties object",
         "<object type=\"text/site properties\"><param name=\"ImageType\" value=\"Folder\"></object>"
         "<ul>" + Topic("A", "a.html") + "<ul>" + Topic("A1", "a.html#one") + "<ul>" + Topic("A1x", "x.html") +
             "</ul></ul>" + Topic("B", "b.html") + "</ul>",
         "A(a.html)[A1(a.html#one)[A1x(x.html)]],B(b.html)"},
        {"upper case tags, reversed and single-quoted attributes, a topic without a page",
         "<UL><LI><OBJECT type=\"text/sitemap\"><PARAM value='Intro' NAME='name'></OBJECT>"
         "<UL>" + Topic("Deep", "d.html") + "</UL></UL>",
         "Intro[Deep(d.html)]"},
        {"a nested list with no topic before it stays at its level",
         "<ul><ul>" + Topic("A", "a.html") + "</ul>" + Topic("B", "b.html") + "</ul>",
         "A(a.html),B(b.html)"},
        {"unclosed and surplus list ends",
         "<ul>" + Topic("A", "a.html") + "<ul>" + Topic("A1", "a1.html") + "</ul></ul></ul>" + Topic("C", "c.html"),
         "A(a.html)[A1(a1.html)],C(c.html)"},
        {"nothing", "", ""},
    };
    // In the surplus case three list ends meet two open lists; the third must be ignored, leaving
    // C at the top level.
    for (const auto& testCase : cases)
        EXPECT_EQ(Describe(ParseSitemap(testCase.html)), QString::fromLatin1(testCase.expected)) << testCase.what;
}

}  // namespace
}  // namespace td
