// The entry point of the pocketsphinx module (nolvea-pocketsphinx.so), which the program loads
// when it makes its first speech decoder.
#include "platform/linux/PocketsphinxFunctions.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) void
nolvea_pocketsphinx_functions(nolvea::PocketsphinxFunctions& f) {
    f.configure = &cmd_ln_init;
    f.freeConfiguration = &cmd_ln_free_r;
    f.arguments = &ps_args;
    f.makeDecoder = &ps_init;
    f.freeDecoder = &ps_free;
    f.addWord = &ps_add_word;
    f.startStream = &ps_start_stream;
    f.startUtterance = &ps_start_utt;
    f.processRaw = &ps_process_raw;
    f.inSpeech = &ps_get_in_speech;
    f.endUtterance = &ps_end_utt;
    f.lookupWord = &ps_lookup_word;
    f.hypothesis = &ps_get_hyp;
    f.freeText = &ckd_free;
}

// The type the program calls it through.
static_assert(std::is_same_v<decltype(&nolvea_pocketsphinx_functions), nolvea::PocketsphinxEntry>);
