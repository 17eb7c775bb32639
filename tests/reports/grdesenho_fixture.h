#pragma once

// The band layout design surface in a test host: a page at 96 pixels per
// inch, with the posted requests run as the event loop would run them.
#include "grband.h"
#include "grmasterband.h"
#include "grreportpanel.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

class DesenhoHost {
public:
    DesenhoHost() { TGRMasterBand::SetPixelsPerInch(96); }
    ~DesenhoHost() { TGRMasterBand::SetPixelsPerInch(0); }

    // Runs what the controls posted, and what that posted in turn.
    static void Pump()
    {
        for (int i = 0; i < 6; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // An A4 portrait page of 16-pixel cells, border 0, its print area computed.
    template <class TPage = TGRQueryMasterBand>
    static void A4(TPage& page)
    {
        page.SetPaper(ppA4);
        Pump();
    }
};
