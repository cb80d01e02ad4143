// KORVEL_TEST_FREES_RECORDS: the tests' hosts free a record a plug-in unregisters inside the host's
// own walk at once, so that AddressSanitizer reports the walk's use after free; without the
// sanitizer they keep it until the walk ends and note the fault instead.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KORVEL_TEST_FREES_RECORDS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEL_TEST_FREES_RECORDS 1
#endif
#endif
