#pragma once

#include "entidadecustom.h"
#include "kxvalues.h"

#include <QString>

class TfinMovCtaCorr;

// A transfer between two accounts of the company (FINTRANSCTA): once saved it
// is a debit on the origin account and a credit on the destination, both of
// origin kind 85 pointing back to it. A saved transfer is never edited; it is
// cancelled whole (from situation 1 only) or follows the reconciliation of
// its movements.
class TfinTransCta final : public TEntidadeCustom {
public:
    explicit TfinTransCta(TfinMovCtaCorr* owner = nullptr) : m_owner(owner) {}
    TfinMovCtaCorr* Owner() const { return m_owner; }

    // Writes one movement of the loaded transfer, with the transfer's
    // apportionment rows of that direction; a value not above 0 writes
    // nothing. Failures come out as the transfer's refusal; the caller rolls
    // back so neither movement stays.
    void GeraMovimento(const QString& tipoMovto, qint64 conta, int origemDoc, qint64 origemDocId, int situacao,
                       const TKxDecimal& valor, qint64 cliFor, const QString& descricao);
    // True when the transfer is open (1); otherwise refuses.
    bool PodeCancelar();
    // A saved transfer is never edited: always refuses.
    [[noreturn]] void NegaAlteracao();
    // Mark the loaded transfer reconciled (2) or open again (1). A failure is
    // raised, so the caller rolls the movement's reconciliation back with it.
    bool Concilia();
    bool CancelaConciliacao();

protected:
    void DefineEntity() override;
    void ValidField(const QString& fieldName, bool allFields) override;

private:
    bool MudaSituacao(int situacao, const QString& erro);
    QString DescricaoSituacaoAtual();

    TfinMovCtaCorr* m_owner;
};
