/*
 * Holds a fixed table of whisper models, built once on the first call to all(). find() and
 * standard() read it only through all().
 */
#include "platform/linux/KnownWhisperModel.h"

namespace nolvea {

const std::vector<KnownWhisperModel>& KnownWhisperModel::all() {
    // A function-local static, built on the first call; later calls return the same vector by
    // reference. Each entry holds the name, the listed mebibytes, the lower-case hex SHA-1 and the
    // exact length in bytes.
    static const std::vector<KnownWhisperModel> models{
        {QStringLiteral("tiny"), 75, "bd577a113a864445d4c299885e0cb97d4ba92b5f", 77'691'713},
        {QStringLiteral("tiny.en"), 75, "c78c86eb1a8faa21b369bcd33207cc90d64ae9df", 77'704'715},
        {QStringLiteral("base"), 142, "465707469ff3a37a2b9b8d8f89f2f99de7299dac", 147'951'465},
        {QStringLiteral("base.en"), 142, "137c40403d78fd54d454da0f9bd998f78703390c", 147'964'211},
        {QStringLiteral("small"), 466, "55356645c2b361a969dfd0ef2c5a50d530afd8d5", 487'601'967},
        {QStringLiteral("small.en"), 466, "db8a495a91d927739e50b3fc1cc4c6b8f6c2d022", 487'614'201},
        {QStringLiteral("medium"), 1536, "fd9727b6e1217c2f614f9b698455c4ffd82463b4", 1'533'763'059},
        {QStringLiteral("medium.en"), 1536, "8c30f0e44ce9560643ebd10bbe50cd20eafd3723",
         1'533'774'781},
        {QStringLiteral("large-v3-turbo"), 1536, "4af2b29d7ec73d781377bfd1758ca957a807e941",
         1'624'555'275},
        {QStringLiteral("large-v3-turbo-q5_0"), 547, "e050f7970618a659205450ad97eb95a18d69c9ee",
         574'041'195},
    };
    return models;
}

std::optional<KnownWhisperModel> KnownWhisperModel::find(const QString& name) {
    // The search is linear, on the exact, case-sensitive name, so "Tiny" finds nothing and gives
    // nullopt. A hit returns a copy of the entry.
    for (const KnownWhisperModel& m : all())
        if (m.name == name) return m;
    return std::nullopt;
}

KnownWhisperModel KnownWhisperModel::standard() {
    // The optional is dereferenced unchecked, so this relies on "tiny" staying in the table above.
    return *find(QStringLiteral("tiny"));
}

} // namespace nolvea
