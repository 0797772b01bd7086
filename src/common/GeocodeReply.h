// The reverse-geocoding service's reply: outside bytes from the network, parsed strictly here in
// core (no window code), so the parser is tested and fuzzed on its own.
#pragma once

#include <string>
#include <string_view>

// The reply body: one line `200,<digit>,"<address>"` (a final line end allowed). True with the
// address when the status is 200, the fields are well-formed, the text is valid UTF-8 without
// control or format characters (a bidi override would reorder what is shown) and the address
// holds no "?". `address` is left alone on a refusal.
bool ParseGeocodeReply(std::string_view body, std::string* address);
