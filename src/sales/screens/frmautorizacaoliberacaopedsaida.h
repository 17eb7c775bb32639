#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Liberar Pedido de Venda": the items of an order whose price breaks the
// price table's tolerances, and the login and password of the supervisor who
// lets the release through. Accepted only with valid credentials.
class TFrmAutorizacaoLiberacaoPedSaida final : public QDialog {
    Q_OBJECT
public:
    TFrmAutorizacaoLiberacaoPedSaida(const QStringList& itens, qint64 pedido, QWidget* parent = nullptr);
    ~TFrmAutorizacaoLiberacaoPedSaida() override;

    // Shows the dialog modally; true when a supervisor authorised the release.
    static bool Executa(const QStringList& itens, qint64 pedido);

    QLineEdit* EdLogin() const { return m_login; }
    QLineEdit* EdSenha() const { return m_senha; }
    TKxDbGrid* Grade() const { return m_grade; }

    // Checks the credentials; accepts, or tells the user and stays open.
    void Confirma();

private:
    qint64 m_pedido = 0;
    TKxDataSet* m_itens = nullptr;
    TKxDataSource* m_fonte = nullptr;
    TKxDbGrid* m_grade = nullptr;
    QLineEdit* m_login = nullptr;
    QLineEdit* m_senha = nullptr;
};
