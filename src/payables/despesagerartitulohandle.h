#pragma once

#include "entidadecustom.h"
#include "kxvalues.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TKxDataSet;
class TKxDataSource;
class TfinCPag;

// Turns the open expenses of a period into payable titles: one title per
// expense classification, dated today, apportioned over the expenses'
// splits, each expense linked to its title and closed. The whole run is one
// transaction over exactly the expenses it closes, read and locked inside
// it: a failure leaves nothing, and an expense another workstation is
// changing refuses the run.
class TDespesaGerarTituloHandle final : public QObject {
    Q_OBJECT
public:
    struct TTituloDespesa {
        QString NumDocto;
        int Empresa = 0;
        qint64 CliFor = 0;
        TKxDecimal Valor;
        QDate Data;
    };
    // Payable titles are made by invoicing, which sits above payables; it
    // installs the routine at start-up. The title comes back inserted and
    // validated, not saved.
    using TGeraTitulo = std::function<TEntidadeCustom::Ptr<TfinCPag>(const TTituloDespesa& titulo)>;
    static void InstalaGeraTitulo(TGeraTitulo servico);
    static constexpr int TipoDocDespesa = 100;

    explicit TDespesaGerarTituloHandle(QObject* owner = nullptr);
    ~TDespesaGerarTituloHandle() override;

    // The list of open expenses the wizard shows.
    TKxDataSet* Despesas() const { return m_despesas.get(); }
    void AbreDespesas(int empresa, const QDate& de, const QDate& ate);
    void SetDataSource(TKxDataSource* dataSource);

    struct TResultado {
        int Titulos = 0;
        int Despesas = 0;
    };
    TResultado GeraTitulos(int empresa, const QDate& de, const QDate& ate);

private:
    std::unique_ptr<TKxDataSet> m_despesas;
};
