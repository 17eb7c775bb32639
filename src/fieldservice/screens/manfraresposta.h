#pragma once

#include <QWidget>

class QComboBox;
class QToolButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// The answers of one owner (a service order, a technical call, a contract) to
// the questions of a questionnaire: one row per question, the stored answer
// beside it; only the answers are typed, in upper case.
class TManFraResposta final : public QWidget {
    Q_OBJECT
public:
    explicit TManFraResposta(QWidget* parent = nullptr);
    ~TManFraResposta() override;

    // Every question of every questionnaire.
    static constexpr qint64 TodosQuestionarios = 9999;

    qint64 Questionario = 0;
    qint64 Origem = 0;
    QString TipoOrigem;

    TKxDataSet* cdsRespostas;
    TKxDataSource* dsRespostas;
    TKxDbGrid* dbgRespostas;
    QComboBox* cmbOpcoes;
    QToolButton* btnPrimeiro;
    QToolButton* btnAnterior;
    QToolButton* btnProximo;
    QToolButton* btnUltimo;

    void CarregaRespostas();
    void GravaRespostas();
    // The options of the current question when it is answered from a list.
    void MostraOpcoes();

private:
    bool m_escolhendo = false;
    bool m_carregando = false;
};
