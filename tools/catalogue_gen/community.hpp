#pragma once
// Builds the page's community catalogue from data/community-catalogue.json:
// the 75 projects creators may claim and curators may recommend, and the card
// picture of each. A launcher project takes its shared facts from the built
// catalogue, so the two lists cannot disagree.
#include "json/value.hpp"
#include "runtime/result.hpp"

namespace catalogue_gen {

struct CommunityCatalogue {
  json::Value projects;  // array of records, keys in the page's field order
  json::Value artwork;   // object from project id to card picture, list order
};

Result<CommunityCatalogue> build_community_catalogue(const json::Value& source,
                                                     const json::Value& catalogue);

}  // namespace catalogue_gen
