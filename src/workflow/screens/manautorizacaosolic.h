#pragma once

#include "kxvalues.h"

#include <QWidget>

class QComboBox;
class QPlainTextEdit;
class TAutorizacaoDocList;
class TCheckAutorizacao;
class TKxCheckList;
class TKxEdit;
class TKxMemo;

// The request as the requester sees it, placed in the request screen: the
// activity and document kind, the documents to keep, the colleagues who may
// be asked (never the requester himself) and the comments.
class TmanAutorizacaoSolic final : public QWidget {
    Q_OBJECT
public:
    explicit TmanAutorizacaoSolic(QWidget* parent = nullptr);

    void SetAutorizacao(TCheckAutorizacao* checker) { m_checker = checker; }
    TCheckAutorizacao* Autorizacao() const { return m_checker; }

    // Fills the page from the request document; raises when it has no document.
    void Carrega();
    // The comments and the kept documents go back into the request document.
    void Guarda();
    // Sends the request to each ticked colleague; the number of requests sent.
    int Envia();

    // Keys of the ticked colleagues, in list order.
    QList<qint64> DestinatariosMarcados() const;
    TKxDecimal Total() const { return m_total; }

    TKxEdit* Atividade;
    TKxEdit* TipoDoc;
    TKxCheckList* LstCoop;
    QComboBox* cbCooperadorDestino;
    TAutorizacaoDocList* lvDocInfo;
    TKxMemo* mmInfo;
    TKxMemo* Comentarios;
    TKxEdit* edTotal;

private:
    void lvDocInfoChange(int row);

    TCheckAutorizacao* m_checker = nullptr;
    TKxDecimal m_total;
};
