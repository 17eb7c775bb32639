#pragma once

#include "grfrmpadrao.h"

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class TKxMemo;
class TNfe;

// "Informações da NF-e": the NF-e record of one note, its XML exported, the
// note consulted on the authority's page, and the repairs the sending and
// return screens cannot do (key and receipt by hand; for the administrator
// login, the stored XML replaced by an authorised file).
class TFrmInfoNFeSped final : public TGRFrmPadrao {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmInfoNFeSped(QWidget* parent = nullptr);
    ~TFrmInfoNFeSped() override;

    void SetNota(qint64 pkNota) { m_pkNota = pkNota; }
    TNfe* Nfe() const { return m_nfe.get(); }

    // Handlers, also for tests.
    void Carrega();
    void ExportarClick();
    void ConsultaClick();
    void EditarClick();
    void CarregarXmlClick();

    // An input box (title = prompt), offering `proposto`; false when cancelled.
    static std::function<bool(QWidget* parent, const QString& titulo, const QString& proposto, QString* texto)> PedeTexto;

    QLineEdit* edIdNfe;
    QLineEdit* edRecibo;
    QLineEdit* edProtocolo;
    TKxMemo* Memo1;
    QPushButton* btnExportar;
    QPushButton* btnConsulta;
    QPushButton* btnEditar;
    QPushButton* btnCarregarXml;
    QPushButton* btnOk;

protected:
    void FormShow() override;

private:
    void Grava();

    qint64 m_pkNota = 0;
    std::unique_ptr<TNfe> m_nfe;
};
