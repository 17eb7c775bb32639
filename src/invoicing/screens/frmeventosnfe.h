#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TNotaEntrada;

// "Eventos NF-e": the confirmation of the operation (event 210200) of an
// incoming note's NF-e, sent through the recipient-event sender; the
// authority's answer is shown, nothing is stored.
class TFrmEventosNFe final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmEventosNFe(const QString& chave, QWidget* parent = nullptr);

    // Modal on the note; a note without NF-e key only gets the warning.
    static void Executa(TNotaEntrada* nota, QWidget* parent = nullptr);
    // The dialog's run, replaceable by tests.
    static inline std::function<void(TFrmEventosNFe&)> Mostra;

    void btnManifestacaoClick();

    static const QString MsgSemChave;

    QLineEdit* edtChave;
    QPlainTextEdit* Memo;
    QPushButton* btnManifestacao;
    QPushButton* btnFechar;
};
