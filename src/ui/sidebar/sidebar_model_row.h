#pragma once

#include "ui/sidebar/folder_item.h"
#include "ui/sidebar/sidebar_model.h"

// One row of the sidebar as the model keeps it: a tree of rows under one invisible top row, each
// knowing its place so that parent() needs no search.
struct SidebarModel::Row {
    Kind kind = Kind::section;
    // For headings the section itself, for tree rows the section they belong to.
    Section section = Section::library;
    Row* parent = nullptr;
    int position = 0;
    std::vector<std::unique_ptr<Row>> children;
    // Tree rows: the node shown and the root the row hangs under.
    FolderItem* node = nullptr;
    QString root;
    // Project rows: the project's main video; their file rows: the file.
    QString url;

    // What tells the row apart from its siblings when rows follow a change.
    QString key() const { return node ? node->url() : url; }

    static std::unique_ptr<Row> make(Kind kind, Section section, Row* parent) {
        auto row = std::make_unique<Row>();
        row->kind = kind;
        row->section = section;
        row->parent = parent;
        return row;
    }
};
