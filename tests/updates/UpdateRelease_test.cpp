/*
 * Checks that UpdateRelease::decode turns a JSON manifest into a release with five required
 * members and two optional ones, that it ignores unknown members, and that it returns an empty
 * result for any input breaking the rules. The rejected inputs cover each required member left out
 * and values of the wrong JSON type. They also cover empty required strings, addresses lacking an
 * https scheme or a host, and input that is not a JSON object at all.
 */
#include "updates/UpdateRelease.h"

#include <gtest/gtest.h>

using namespace nolvea;

namespace {

// Every member the decoder knows, plus an unknown "extra" array that must not make decoding fail.
const QByteArray kFull = R"({"version":"2.0","build":12,"url":"https://x.example/N.zip",
  "sha256":"AB","signature":"cd","notes":"Novidades","minimumSystemVersion":"12.1",
  "extra":[1,2]})";

TEST(UpdateRelease, ReadsEveryMemberAndIgnoresOthers) {
    const auto r = UpdateRelease::decode(kFull);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->version, "2.0");
    EXPECT_EQ(r->build, 12);
    EXPECT_EQ(r->url, QUrl("https://x.example/N.zip"));
    EXPECT_EQ(r->sha256, "AB");
    EXPECT_EQ(r->signature, "cd");
    EXPECT_EQ(r->notes, "Novidades");
    EXPECT_EQ(r->minimumSystemVersion, "12.1");
}

TEST(UpdateRelease, OptionalMembersMayBeAbsentOrNull) {
    const auto r = UpdateRelease::decode(
        R"({"version":"2.0","build":3,"url":"https://x.example/a.zip","sha256":"a",
            "signature":"b","notes":null})");
    // A null notes value reads the same as an absent one, and minimumSystemVersion is not given at
    // all.
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->notes);
    EXPECT_FALSE(r->minimumSystemVersion);
}

TEST(UpdateRelease, AMissingOrMistypedMemberSpoilsTheWholeManifest) {
    // In order: each of the five required members missing in turn, then a numeric version, a
    // string or fractional build, an empty url and non-string optional members, then empty
    // required strings, urls without https or a host, and non-object input.
    const char* cases[] = {
        R"({"build":3,"url":"https://x/a.zip","sha256":"a","signature":"b"})",
        R"({"version":"1","url":"https://x/a.zip","sha256":"a","signature":"b"})",
        R"({"version":"1","build":3,"sha256":"a","signature":"b"})",
        R"({"version":"1","build":3,"url":"https://x/a.zip","signature":"b"})",
        R"({"version":"1","build":3,"url":"https://x/a.zip","sha256":"a"})",
        R"({"version":1,"build":3,"url":"https://x/a.zip","sha256":"a","signature":"b"})",
        R"({"version":"1","build":"3","url":"https://x/a.zip","sha256":"a","signature":"b"})",
        R"({"version":"1","build":3.5,"url":"https://x/a.zip","sha256":"a","signature":"b"})",
        R"({"version":"1","build":3,"url":"","sha256":"a","signature":"b"})",
        R"({"version":"1","build":3,"url":"https://x/a.zip","sha256":"a","signature":"b","notes":5})",
        R"({"version":"1","build":3,"url":"https://x/a.zip","sha256":"a","signature":"b",
            "minimumSystemVersion":12})",
        // Found by fuzzing: an empty digest and an address without a scheme.
        R"({"version": "1.2.0", "build": 76, "url": "httpsp", "sha256": "", "signature": "Xs&",
            "minimumSystemVersion": 11e13})",
        R"({"version":"1","build":3,"url":"https://x/a.zip","sha256":"","signature":"b"})",
        R"({"version":"1","build":3,"url":"https://x/a.zip","sha256":"a","signature":""})",
        R"({"version":"","build":3,"url":"https://x/a.zip","sha256":"a","signature":"b"})",
        R"({"version":"1","build":3,"url":"httpsp","sha256":"a","signature":"b"})",
        R"({"version":"1","build":3,"url":"/a.zip","sha256":"a","signature":"b"})",
        R"({"version":"1","build":3,"url":"ftp://x/a.zip","sha256":"a","signature":"b"})",
        R"({"version":"1","build":3,"url":"https:///a.zip","sha256":"a","signature":"b"})",
        R"(["version"])",
        "<html>404</html>",
        "",
    };
    // Each input must decode to nothing; streaming the text names the case that slipped through.
    for (const char* json : cases)
        EXPECT_FALSE(UpdateRelease::decode(json)) << json;
}

} // namespace
