#pragma once

#include "grfrmpadraowizard.h"
#include "importacaolayout.h"

#include <QPair>
#include <QVector>

class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QVBoxLayout;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// The three pages of a layout-driven import: file and layout, the rows that
// carry a message, and the counts of the import. Each import screen says how
// its file is read and written; the frame walks the pages, keeps the error
// list and runs the import step in one transaction.
class TFrmImportacaoLayout : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmImportacaoLayout(QWidget* parent = nullptr);
    ~TFrmImportacaoLayout() override;

    QLineEdit* NomeArquivo;
    QToolButton* SpeedButton1;
    TKxLocateCode* pk_layout;
    QRadioButton* chkValidar;
    QRadioButton* chkValidarImport;
    QWidget* tsValidacao;
    QWidget* tsImportacao;
    TKxDbGrid* kxdbgItens;
    TKxDataSet* Erros;
    TKxDataSet* Layout;
    // The captions and values of the finish page, in the order of the counts.
    QVector<QLabel*> Legendas;
    QVector<QLabel*> Valores;

    qint64 LayoutEscolhido() const;

protected:
    // The first page's extra checks before reading (false: go back quietly).
    virtual bool ConfereEscolhas(const QString& arquivo);
    // Reads and validates the file into the screen's buffer.
    virtual void LeArquivo(const QString& arquivo, qint64 layout) = 0;
    // The code and message of every buffer row with a message.
    virtual QVector<QPair<QString, QString>> LinhasComErro() const = 0;
    // The import step over the buffer, inside the transaction.
    virtual TImportacaoContagem Importa(const QString& modo) = 0;
    // Shows a message of the validation page (in-house box; the product
    // screen uses the plain one).
    virtual void MostraMensagem(const QString& texto);
    virtual QStringList LegendasContagem() const;
    virtual QString MensagemComErros() const;

    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;

    // Back to the first page with the focus on `controle`.
    void VoltaInicio(QWidget* controle);
    void AdicionaLegenda();

    QVBoxLayout* m_inicio = nullptr;
    QVBoxLayout* m_final = nullptr;
    QString m_tituloCodigo = QStringLiteral("Código");
    TKxDataSource* m_dsLayout = nullptr;
    TKxDataSource* m_dsErros = nullptr;

private:
    void Valida();
    void Grava();
};
