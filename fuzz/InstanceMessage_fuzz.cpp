// What a later start (or any program of the user) writes on the single-instance socket, as it
// arrives in pieces: a reading is final once malformed, a whole message holds to the caps, and
// what it holds is sent again unchanged.
#include "FuzzSupport.h"
#include "app/InstanceMessage.h"

using namespace nolvea;
using State = InstanceMessage::Reading::State;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte sets the size of the pieces the message arrives in.
    const qsizetype piece = data[0] % 32 + 1;
    const QByteArray message = fuzz::bytes(data + 1, size - 1);

    const InstanceMessage::Reading whole = InstanceMessage::read(message);
    for (qsizetype at = piece; at < message.size(); at += piece) {
        const InstanceMessage::Reading part = InstanceMessage::read(message.first(at));
        // What is bad stays bad, and bytes past a whole message make it bad.
        if (part.state != State::incomplete) FUZZ_CHECK(whole.state == State::malformed);
    }
    if (whole.state != State::whole) {
        FUZZ_CHECK(whole.arguments.isEmpty());
        return 0;
    }
    FUZZ_CHECK(message.size() <= InstanceMessage::kMaxBytes);
    FUZZ_CHECK(whole.arguments.size() <= InstanceMessage::kMaxArguments);
    const std::optional<QByteArray> again = InstanceMessage::encode(whole.arguments);
    FUZZ_CHECK(again.has_value());
    const InstanceMessage::Reading reread = InstanceMessage::read(*again);
    FUZZ_CHECK(reread.state == State::whole && reread.arguments == whole.arguments);
    return 0;
}
