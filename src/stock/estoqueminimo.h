#pragma once

#include "kxvalues.h"

#include <QString>

#include <memory>

class TKxConnection;
class TOcorrenciaManager;

// The minimum-stock alert: when the free stock of a product at a place, with
// what is still due on purchase orders, falls to its minimum, the occurrence
// of the first active map (type 1, else type 3) is raised once; the alert is
// re-armed when the stock goes above the minimum again (WFOCORRMAPPRODMIN).
// The maps are read once per object, so a posting of many rows reads them
// once; with no active map nothing else is read.
class TEstoqueMinimo final {
public:
    // Nil: the default connection.
    explicit TEstoqueMinimo(TKxConnection* connection = nullptr);
    ~TEstoqueMinimo();
    TEstoqueMinimo(const TEstoqueMinimo&) = delete;
    TEstoqueMinimo& operator=(const TEstoqueMinimo&) = delete;

    // True when one of the two maps is active.
    bool CarregaMapas();
    // Checks one product at one place; CarregaMapas first.
    void Verifica(const QString& produto, int local);

    // One check on its own: loads the maps, then checks.
    static void VerificaEstoqueMinimo(const QString& produto, int local);

    // The occurrence text for a shortage.
    static QString TextoOcorrencia(const QString& produto, const QString& descricaoProduto,
                                   const TKxDecimal& falta, int local, const QString& descricaoLocal);

private:
    TKxDecimal MinimoEmpresa(const QString& produto);

    TKxConnection* m_connection;
    std::unique_ptr<TOcorrenciaManager> m_ocorrencia;
    bool m_carregado = false;
    bool m_porLocal = false;
};
