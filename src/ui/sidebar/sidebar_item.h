#pragma once

#include <QHashFunctions>
#include <QString>

#include <variant>

// The tag of a sidebar row and the value of the sidebar's selection. Paths compare as text, not
// by file identity: the same folder under two roots, or in two sections, is two rows.
struct SidebarItem {
    struct All {
        bool operator==(const All&) const = default;
    };
    struct Liked {
        bool operator==(const Liked&) const = default;
    };
    // A project's own row, named by its main video.
    struct Project {
        QString url;
        bool operator==(const Project&) const = default;
    };
    // A row of a folder tree, of the search results, or a media row of a project.
    struct Node {
        enum class Section { recents, locations, results, project };

        Section section = Section::locations;
        QString root; // the recent folder, location, result or project video the row hangs under
        QString url;
        bool isFolder = false;

        bool operator==(const Node&) const = default;
    };

    std::variant<All, Liked, Project, Node> value;

    static SidebarItem all() { return {All{}}; }
    static SidebarItem liked() { return {Liked{}}; }
    static SidebarItem project(QString url) { return {Project{std::move(url)}}; }
    static SidebarItem node(Node node) { return {std::move(node)}; }

    const Node* asNode() const { return std::get_if<Node>(&value); }
    const Project* asProject() const { return std::get_if<Project>(&value); }
    bool isAll() const { return std::holds_alternative<All>(value); }
    bool isLiked() const { return std::holds_alternative<Liked>(value); }

    bool operator==(const SidebarItem&) const = default;
};

inline size_t qHash(const SidebarItem::Node& node, size_t seed = 0) {
    return qHashMulti(seed, int(node.section), node.root, node.url, node.isFolder);
}

inline size_t qHash(const SidebarItem& item, size_t seed = 0) {
    const size_t kind = qHash(int(item.value.index()), seed);
    if (const auto* node = item.asNode())
        return qHash(*node, kind);
    if (const auto* project = item.asProject())
        return qHash(project->url, kind);
    return kind;
}
