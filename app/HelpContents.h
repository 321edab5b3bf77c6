#pragma once
// The table of contents of a help file: its .hhc "sitemap", an HTML list of nested <ul> lists
// whose items are <object type="text/sitemap"> blocks naming a topic and its page.

#include <QString>

#include <vector>

namespace td {

struct HelpTopic {
    QString name;    // shown in the contents
    QString local;   // page inside the archive, as written ("files.html#drop"); may be empty
    std::vector<HelpTopic> children;
};

// Reads the nested topics of a sitemap. Malformed input gives what could be read (unbalanced
// lists are closed at the end); it never fails.
std::vector<HelpTopic> ParseSitemap(const QString& html);

}  // namespace td
