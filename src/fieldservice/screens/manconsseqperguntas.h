#pragma once

#include <QDialog>

class QPushButton;
class QToolButton;
class TKxDataSet;
class TKxDbGrid;
class TLabelDBEdit;

// "Consulta Sequência de Perguntas": moves the questions of a questionnaire
// up and down and saves their order.
class TmanConsSeqPerguntas final : public QDialog {
    Q_OBJECT
public:
    TmanConsSeqPerguntas(QWidget* parent, TKxDataSet* questionario, TKxDataSet* perguntas);

    TLabelDBEdit* PK_QUESTIONARIO;
    TLabelDBEdit* DESCRICAO;
    TKxDbGrid* dbgPerguntas;
    QToolButton* btnSobe;
    QToolButton* btnDesce;
    QToolButton* btnGrava;
    QPushButton* btnOk;

    void Carrega();
    void Sobe();
    void Desce();
    void Grava();

private:
    TKxDataSet* m_questionario;
    TKxDataSet* m_perguntas;
};
