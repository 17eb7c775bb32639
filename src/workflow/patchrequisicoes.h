#pragma once

#include <QDate>
#include <QString>

#include <functional>

// What an average-cost recalculation covers: a period of one company, one
// product or every product (Produto empty).
struct TFiltroPrecoMedio {
    QDate Inicio;
    QDate Fim;
    QString Produto;
    int Empresa = 0;
};

// The typed inputs a data correction asks for, answered by the screen that
// runs the corrections (it installs these while it is open). Without one
// installed, the correction takes the request as cancelled.
struct TPatchRequisicoes {
    // The filter form; false when cancelled.
    static std::function<bool(TFiltroPrecoMedio&)> PedeFiltros;
    // A typed text (the input box: caption, prompt); empty when cancelled.
    static std::function<QString(const QString& titulo, const QString& rotulo)> PedeTexto;
};
