#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"
#include "sqlcomando.h"

#include <QString>

class QGridLayout;
class QWidget;

// What the registers hanging off one product share: they are opened modally
// for a product (and a company, where the rows are per company) and list only
// its rows; a new row belongs to that product; the data panel is open only
// while a row is being inserted or edited; nothing is deleted here.
//
// The opener sets the properties "Produto" and "Empresa" before CreateForm.
class TFrmSubRegistroProduto : public TfrmPadraoBusiness {
    Q_OBJECT
    Q_PROPERTY(QString Produto READ Produto WRITE SetProduto)
    Q_PROPERTY(int Empresa READ Empresa WRITE SetEmpresa)
public:
    explicit TFrmSubRegistroProduto(QWidget* parent = nullptr);
    ~TFrmSubRegistroProduto() override;

    QString Produto() const { return m_produto; }
    void SetProduto(const QString& produto);
    int Empresa() const { return m_empresa; }
    void SetEmpresa(int empresa);

    // Shows a screen made for a product modally with the given rights and
    // frees it: the Executa of every register of this kind.
    static void ExecutaTela(TFrmSubRegistroProduto* tela, const QString& direitos);

    QWidget* pnlDados;
    QGridLayout* Grade;

    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    // The object the screen edits (descendants, in their constructor).
    void DefineObjeto(TBusiness* business) { m_objeto = business; }
    void FormCreate() override;
    void FormActivate() override;
    // The search list of the screen's rows.
    virtual TSqlComando Pesquisa() const = 0;
    // A new row was started: fill what belongs to the product.
    virtual void NovaLinha() {}
    // The data set entered insert or edit.
    virtual void EntrouEdicao() {}

private:
    void AplicaPesquisa();
    void AtualizaPainel();

    TBusiness* m_objeto = nullptr;
    QString m_produto;
    int m_empresa = 0;
    bool m_editando = false;
};
