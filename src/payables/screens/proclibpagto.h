#pragma once

#include "procpagar.h"

#include <QColor>
#include <QSet>

class QGroupBox;
class QPushButton;

// "Solicitação de Liberação de Pagamentos": the payables filter, then the
// titles found coloured by the logged user's approval limit (within it,
// beyond it, or waiting for an authorisation already asked), and one
// authorisation request for the titles ticked beyond it. The limit in use
// decides, when the screen is created, whether the batch write-off or the
// supplier-payment file is the activity asked for.
class TprocLibPagto final : public TprocPagar {
    Q_OBJECT
public:
    explicit TprocLibPagto(QWidget* parent = nullptr);
    ~TprocLibPagto() override;

    QGroupBox* grpBanco;
    QWidget* pnlLegenda;
    QPushButton* btSolicitar;
    QPushButton* btReverAutorizacao;

    int TipoAlcada() const { return m_tipoAlcada; }
    int TipoDoc() const { return m_tipoDoc; }
    QString Atividade() const { return m_atividade; }

    void AvaliaTitulos();
    // The current title.
    bool VerificaAlcada();
    bool VerificaSolicitado();
    bool SolicitaAutorizacao();
    bool DentroDaAlcada(qint64 titulo) const { return !m_foraAlcada.contains(titulo); }
    bool JaSolicitado(qint64 titulo) const { return m_solicitados.contains(titulo); }
    QColor CorDoTitulo(qint64 titulo) const;

    void btSolicitarClick();

protected:
    void FormCreate() override;
    void ProcessPage() override;
    void FK_CONTACORRENTEBAIXAExit() override;
    void tbsSelRegistrosShow() override;

private:
    void dbgAfterSelect();
    qint64 TituloAtual() const;

    int m_tipoAlcada = 3;
    int m_tipoDoc = 22;
    QString m_atividade;
    QSet<qint64> m_foraAlcada;
    QSet<qint64> m_solicitados;
};
