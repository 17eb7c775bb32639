#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TEntradaEquipamento;

// "Ítens de Equipamentos" of the return screen: the machine lines of the
// return in hand that close the exit line selected in the screen's list.
// Lines go to the return record, which stores them with the return.
class TmanEntradaEquipamentoItem final : public QWidget {
    Q_OBJECT
public:
    TmanEntradaEquipamentoItem(QWidget* parent, TEntradaEquipamento* entrada);
    ~TmanEntradaEquipamentoItem() override;

    QTableWidget* dbg;
    QLineEdit* FK_EQUIPAMENTO;
    QComboBox* FK_LOCALESTOQUE;
    QLineEdit* FK_UNIDADEFISICA;
    QLabel* lblQtdeControle;
    QLineEdit* QTDECONTROLEENTRADA;
    QPushButton* btIncluir;
    QPushButton* btExcluir;

    // The exit line selected in the screen: the machine's number and the exit line.
    void Seleciona(const QString& equipamento, qint64 saidaItem);
    // Shows the lines of the return that close the selected exit line.
    void FiltraItens();
    void Inclui();
    void Exclui();

private:
    TEntradaEquipamento* m_entrada;
    QString m_equipamento;
    qint64 m_saidaItem = 0;
};
