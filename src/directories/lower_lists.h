#pragma once
// The lower lists of a viewer, one per row of its upper list, each built when a writer asks for it:
// a writer holds one list at a time, so that thousands of them cost the memory of one.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "table/table_model.h"

namespace morvane::directories {

class LowerLists {
 public:
  using Builder = std::function<table::TableModel(std::size_t row)>;

  LowerLists() = default;
  // `build(k)` makes the list of row k. Lists that spend a shared budget must be built once each, in
  // row order, as the clicks they stand for would be.
  LowerLists(std::size_t count, Builder build) : count_(count), build_(std::move(build)) {}
  // Lists built already.
  static LowerLists Of(std::vector<table::TableModel> lists) {
    auto kept = std::make_shared<const std::vector<table::TableModel>>(std::move(lists));
    return LowerLists(kept->size(), [kept](std::size_t row) { return (*kept)[row]; });
  }

  std::size_t size() const { return count_; }
  table::TableModel Build(std::size_t row) const { return build_(row); }

 private:
  std::size_t count_ = 0;
  Builder build_;
};

}  // namespace morvane::directories
