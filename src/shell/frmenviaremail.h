#pragma once

#include "formpadraogeral.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TKxSendMail;

struct TEmailContact {
    QString Nome;
    QString Email;
};
using TEmailContactArray = QVector<TEmailContact>;

// "Enviar email": the modal form other screens open to send a file or a report
// by e-mail. The caller fills the contacts and attachments and shows it; the
// user sends directly through the mail sender or through his own mail client.
class TfrmEnviarEmail : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TfrmEnviarEmail(QWidget* parent = nullptr);
    ~TfrmEnviarEmail() override;

    // Each contact becomes an item «Nome <Email>».
    void AddContatos(const TEmailContactArray& contatos);
    void AddContato(const TEmailContact& contato);
    void AddAnexo(const QString& fileName);
    QStringList AnexoPaths() const;

    // Sends a filled sender; by default its Send. Tests put a fake in its place.
    std::function<void(TKxSendMail& mail)> EnviaDireto;
    // The open dialog of "Incluir Anexo"; answers the chosen files in order.
    std::function<QStringList(QWidget* parent)> SelecionaArquivos;

    QLineEdit* edPara;
    QLineEdit* edCC;
    QLineEdit* edCCO;
    QLineEdit* edAssunto;
    QPlainTextEdit* mMensagem;
    QListWidget* Contatos;
    QListWidget* Anexos;
    QToolButton* addPara;
    QToolButton* AddCC;
    QToolButton* AddCCO;
    QPushButton* btnIncluirAnexo;
    QPushButton* btnRemover;
    QPushButton* btnFechar;
    QPushButton* btnEnviarOutlook;
    QPushButton* btnEnviarDireto;

protected:
    void FormShow() override;

private:
    // Appends the selected contact's address to the field.
    void PegaEndereco(QLineEdit* target);
    void AtualizaRemover();
    void IncluirAnexoClick();
    void RemoverClick();
    void EnviarDiretoClick();
    void EnviarOutlookClick();
};
