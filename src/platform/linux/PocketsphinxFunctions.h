#pragma once

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>

namespace nolvea {

// The speech library's functions the pocketsphinx engine calls. The pocketsphinx module
// (nolvea-pocketsphinx.so), which links the library and the numeric libraries beneath it,
// fills them in `nolvea_pocketsphinx_functions`; the program loads it when it makes its first
// decoder, so none of them is loaded or relocated at start.
struct PocketsphinxFunctions {
    decltype(&::cmd_ln_init) configure = nullptr;
    decltype(&::cmd_ln_free_r) freeConfiguration = nullptr;
    decltype(&::ps_args) arguments = nullptr;
    decltype(&::ps_init) makeDecoder = nullptr;
    decltype(&::ps_free) freeDecoder = nullptr;
    decltype(&::ps_add_word) addWord = nullptr;
    decltype(&::ps_start_stream) startStream = nullptr;
    decltype(&::ps_start_utt) startUtterance = nullptr;
    decltype(&::ps_process_raw) processRaw = nullptr;
    decltype(&::ps_get_in_speech) inSpeech = nullptr;
    decltype(&::ps_end_utt) endUtterance = nullptr;
    decltype(&::ps_lookup_word) lookupWord = nullptr;
    decltype(&::ps_get_hyp) hypothesis = nullptr;
    decltype(&::ckd_free) freeText = nullptr;
};

// The module's one entry point, by its unmangled name.
inline constexpr const char* kPocketsphinxEntry = "nolvea_pocketsphinx_functions";
using PocketsphinxEntry = void (*)(PocketsphinxFunctions& functions);

} // namespace nolvea
