#include "app/HelpContents.h"

#include <QRegularExpression>

namespace td {
namespace {

QString AttributeValue(const QString& tag, const QString& attribute) {
    const QRegularExpression pattern(
        QStringLiteral("\\b%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(attribute),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(tag);
    if (!match.hasMatch()) return QString();
    for (int group = 1; group <= 3; ++group)
        if (match.capturedStart(group) >= 0) return match.captured(group);
    return QString();
}

HelpTopic TopicFromObject(const QString& objectBody) {
    static const QRegularExpression param(QStringLiteral("<param\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    HelpTopic topic;
    for (auto it = param.globalMatch(objectBody); it.hasNext();) {
        const QString tag = it.next().captured(0);
        const QString name = AttributeValue(tag, QStringLiteral("name")).toLower();
        const QString value = AttributeValue(tag, QStringLiteral("value"));
        if (name == u"name" && topic.name.isEmpty()) topic.name = value;
        else if (name == u"local" && topic.local.isEmpty()) topic.local = value;
    }
    return topic;
}

}  // namespace

std::vector<HelpTopic> ParseSitemap(const QString& html) {
    // Tokens in document order: a list opens, a list closes, or a sitemap object.
    static const QRegularExpression token(
        QStringLiteral("(<ul\\b[^>]*>)|(</ul\\s*>)|<object\\b[^>]*text/sitemap[^>]*>(.*?)</object\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);

    std::vector<HelpTopic> roots;
    // The lists being filled, innermost last. A <ul> nests under the last topic of its list.
    std::vector<std::vector<HelpTopic>*> lists{&roots};
    int depthWithoutParent = 0;  // <ul>s opened where no topic could take them
    bool seenFirstList = false;

    for (auto it = token.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart(1) >= 0) {
            // The outermost <ul> is the top level itself.
            if (!seenFirstList) { seenFirstList = true; continue; }
            std::vector<HelpTopic>* current = lists.back();
            if (current->empty() || depthWithoutParent > 0) ++depthWithoutParent;
            else lists.push_back(&current->back().children);
        } else if (match.capturedStart(2) >= 0) {
            if (depthWithoutParent > 0) --depthWithoutParent;
            else if (lists.size() > 1) lists.pop_back();
        } else {
            HelpTopic topic = TopicFromObject(match.captured(3));
            if (topic.name.isEmpty()) continue;  // the sitemap's own properties object
            lists.back()->push_back(std::move(topic));
        }
    }
    return roots;
}

}  // namespace td
