// The port a run opens, from what --port says: a name in its canonical form, or the one port
// present that an identity (usb:VID:PID[:SERIAL][:ifN], location:PATH[:ifN]) matches.
#pragma once

#include <string>

// False with a message for the operator when the text is no well-formed identity, or when
// the identity matches no port present or more than one; the message lists the candidates.
bool ChoosePort(const std::string& text, std::string& name, std::string& error);
