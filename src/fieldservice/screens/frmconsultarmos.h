#pragma once

#include "manselecaolista.h"

// "Consulta RM's Geradas pela OS": the requisitions generated from the items
// of an order, cancelled ones included.
class TFrmConsultaRmOs final : public TManSelecaoLista {
    Q_OBJECT
public:
    TFrmConsultaRmOs(qint64 os, QWidget* parent = nullptr);
    static void Consulta(qint64 os, QWidget* parent = nullptr);
};
