#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TEntradaEquipamento;

// "Ítens de Acessórios/Produtos" of the return screen: the accessory lines of
// the return in hand that close the selected exit accessory line. Lines are
// only added and deleted.
class TmanEntradaAcessorioItem final : public QWidget {
    Q_OBJECT
public:
    TmanEntradaAcessorioItem(QWidget* parent, TEntradaEquipamento* entrada);
    ~TmanEntradaAcessorioItem() override;

    QTableWidget* dbg;
    QLineEdit* FK_ACESSORIO;
    QComboBox* FK_LOCALESTOQUE;
    QLineEdit* QtdeEntrada;
    QPushButton* btIncluir;
    QPushButton* btExcluir;

    void Seleciona(const QString& produto, qint64 saidaAcessorio);
    void FiltraItens();
    void Inclui();
    void Exclui();

private:
    TEntradaEquipamento* m_entrada;
    QString m_produto;
    qint64 m_saidaAcessorio = 0;
};
