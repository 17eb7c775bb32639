#pragma once

#include <QDialog>

class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// "Selecão de Mensagem Padrão": picks one standard message.
class TfrmSelectMensPadrao final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectMensPadrao(QWidget* parent = nullptr);
    ~TfrmSelectMensPadrao() override;

    // The chosen standard message's key when closed with "&Ok", else -1.
    static int Executa();

    // The key the look-up holds (0 when empty).
    int Escolhida() const;
    void AtualizaBotoes();

    TKxLocateCode* ldbfk_mensPadrao = nullptr;
    TKxDbGrid* dbg = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancelar = nullptr;

private:
    TKxDataSet* m_memoria = nullptr;
    TKxDataSource* m_ds = nullptr;
};
