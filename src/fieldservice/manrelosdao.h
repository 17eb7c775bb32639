#pragma once

#include <QString>

// The selection of service orders to print: orders of a company opened in a
// period (both days included), by situation ("ABERTA", "FECHADA", "TODOS"),
// group ("EXTERNA", "INTERNA", "TODOS") and type ("PREVENTIVA", "CORRETIVA",
// "TODOS"). The statement takes :PK_EMPRESAS, :DATAINICIAL and :DATAFINAL.
class TManRelOSDAO final {
public:
    TManRelOSDAO() = delete;

    static QString Condicao(const QString& situacao, const QString& grupo, const QString& tipo);
    static QString SqlSelecao(const QString& situacao, const QString& grupo, const QString& tipo);
};
