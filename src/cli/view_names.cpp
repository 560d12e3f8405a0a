#include "cli/view_names.h"

namespace morvane::cli {

std::string_view ViewName(View view) {
  switch (view) {
    case View::Dos:
      return "dos";
    case View::Nt:
      return "nt";
    case View::File:
      return "file";
    case View::Optional:
      return "optional";
    case View::Directories:
      return "directories";
    case View::Sections:
      return "sections";
    case View::Exports:
      return "exports";
    case View::Imports:
      return "imports";
    case View::Resources:
      return "resources";
    case View::Relocations:
      return "relocations";
    case View::Tls:
      return "tls";
  }
  return {};
}

std::optional<View> ViewByName(std::string_view name) {
  for (const View view : kAllViews)
    if (ViewName(view) == name) return view;
  return std::nullopt;
}

bool IsHeaderTable(View view) {
  return view <= View::Sections;
}

views::HeaderNode HeaderNodeOf(View headerTable) {
  switch (headerTable) {
    case View::Nt:
      return views::HeaderNode::Nt;
    case View::File:
      return views::HeaderNode::File;
    case View::Optional:
      return views::HeaderNode::Optional;
    case View::Directories:
      return views::HeaderNode::Directories;
    case View::Sections:
      return views::HeaderNode::Sections;
    default:
      return views::HeaderNode::Dos;
  }
}

}  // namespace morvane::cli
