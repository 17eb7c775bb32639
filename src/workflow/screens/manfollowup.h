#pragma once

#include <QFrame>

#include <memory>

class QPlainTextEdit;
class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// The follow-ups of one document (date, user, text), newest first, with one
// to add. A document is named by its origin ("CR", ...), its kind and its key.
class TmanFollowUp : public QFrame {
    Q_OBJECT
public:
    explicit TmanFollowUp(QWidget* parent = nullptr);
    ~TmanFollowUp() override;

    // Shows the follow-ups of the document; cliFor goes on the ones added.
    void SetDocumento(const QString& origem, int tipoDocumento, qint64 chave, qint64 cliFor = 0);
    void Atualizar();
    // Adds the typed text as a follow-up of the document and lists it.
    void btnAdicionarClick();

    // Opens the follow-ups of a document in a window of their own.
    static void Executa(const QString& origem, int tipoDocumento, qint64 chave, qint64 cliFor = 0);

    TKxDbGrid* dbg = nullptr;
    QPlainTextEdit* edtTexto = nullptr;
    QPushButton* btnAdicionar = nullptr;
    TKxDataSet* Dados() const { return m_dados.get(); }

private:
    QString m_origem;
    int m_tipoDocumento = 0;
    qint64 m_chave = 0;
    qint64 m_cliFor = 0;
    std::unique_ptr<TKxDataSet> m_dados;
    TKxDataSource* m_ds = nullptr;
};
