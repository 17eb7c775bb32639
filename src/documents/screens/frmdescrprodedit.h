#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

// "Descricao do Produto": the detailed and short descriptions of an item.
class TfrmDescrProdEdit final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDescrProdEdit(QWidget* parent = nullptr);
    ~TfrmDescrProdEdit() override;

    static constexpr int TamanhoDetalhada = 1000;
    static constexpr int TamanhoReduzida = 60;

    QPlainTextEdit* edtDescricao = nullptr;
    QLineEdit* edtDescricaoRed = nullptr;
};

// Edits both descriptions; true (and both written back) on "&Ok". The short
// one cannot be changed when bloqueiaReduzida is set.
bool EditaDescricaoProduto(QString& descricao, QString& descricaoRed, bool bloqueiaReduzida);
