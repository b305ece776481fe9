#pragma once

// Bounds of one SMTP transfer attempt, so that a server that stops answering cannot hold the
// sending thread forever.
struct transferLimits {
    // Connecting, greeting, STARTTLS and login together.
    long connectSeconds;
    // The longest wait for any one reply of the server.
    long replySeconds;
    // A transfer that moves less than one byte per second for this long is given up.
    long stallSeconds;
};

// Generous for a slow server, short enough that a dead one is reported within minutes.
constexpr transferLimits defaultTransferLimits = {30, 60, 60};
