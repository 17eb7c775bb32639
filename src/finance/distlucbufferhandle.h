#pragma once

#include <QDate>
#include <QString>

#include <memory>

class TKxDataSet;
class TKxField;

// The profit distribution of a period: what the movements that count for it
// brought in and paid out, and the positive difference shared among the
// companies' rules in their order, each "Abater Total" rule taking its share
// out of the base before the next ones.
class TDistLucBufferHandle final {
public:
    TDistLucBufferHandle();
    ~TDistLucBufferHandle();
    TDistLucBufferHandle(const TDistLucBufferHandle&) = delete;
    TDistLucBufferHandle& operator=(const TDistLucBufferHandle&) = delete;

    QDate DataInicial;
    QDate DataFinal;

    // Pagamentos, Recebimentos, PagamentosSemDist, RecebimentosSemDist: one row
    // per run, two decimals.
    TKxDataSet* Totais() const { return m_totais.get(); }
    // Ordem, Descritivo, Percentual, VlrPartic, VlrAcum (the base the rule was
    // applied to), AbaterTotal "S"/"N": one row per rule.
    TKxDataSet* Rateio() const { return m_rateio.get(); }
    // The chosen companies (Codigo, Nome), for the report's header.
    TKxDataSet* Empresas() const { return m_empresas.get(); }

    TKxField* CampoTotais(const QString& nome) const;
    TKxField* CampoRateio(const QString& nome) const;

    void Limpa();
    // Works out the distribution of the period for the companies (keys
    // separated by commas; blank: all). Each movement counts once, whatever
    // number of appropriations it is split over.
    void Processa(const QString& empresas);

private:
    std::unique_ptr<TKxDataSet> m_totais;
    std::unique_ptr<TKxDataSet> m_rateio;
    std::unique_ptr<TKxDataSet> m_empresas;
};
