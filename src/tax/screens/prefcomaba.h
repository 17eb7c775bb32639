#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QGridLayout;
class QGroupBox;
class QPushButton;
class QTableWidget;
class TKxConnection;
class TKxDataSource;
class TKxLocateCode;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLabelDBLookupCmb;
class TLabelDbCheckBox;

// A page of the commercial preferences: its groups and the controls of its
// columns. Every control is named after its column in capitals, so the
// screen (and its tests) reach any of them by the column alone.
class TAbaPrefComercial : public QWidget {
    Q_OBJECT
public:
    TAbaPrefComercial(QWidget* parent, TKxDataSource* ds, const char* nome);

    // The control of a column; null when this page has none.
    QWidget* Controle(const QString& coluna) const;

protected:
    // A titled group placed at (linha, coluna) of the page; "" for the loose fields.
    QGroupBox* Grupo(const QString& titulo, int linha, int coluna, int colunas = 1);
    TLabelDbCheckBox* Marca(QGroupBox* grupo, const char* coluna, const QString& caption);
    TLabelDBEdit* Campo(QGroupBox* grupo, const char* coluna, const QString& caption);
    TLabelDBComboBox* Opcoes(QGroupBox* grupo, const char* coluna, const QString& caption,
                             const QStringList& chaves, const QStringList& textos);
    // A code looked up in `tabela`, shown with its `descricao`; `filtro` holds
    // fixed conditions only.
    TKxLocateCode* Busca(QGroupBox* grupo, const char* coluna, const QString& caption, const char* tabela,
                         const char* chave, const char* descricao, const QString& filtro = QString());
    // Leaving a day count below zero takes the focus back.
    void DiasNaoNegativos(TLabelDBEdit* edit);

    TKxDataSource* m_ds;
    QGridLayout* m_grade;
};

class TAbaPrefImpostos final : public TAbaPrefComercial {
    Q_OBJECT
public:
    TAbaPrefImpostos(QWidget* parent, TKxDataSource* ds);
};

// The commission options and the priority order of the commission rules:
// the working list is kept here and written by the screen after a save.
class TAbaPrefComissoes final : public TAbaPrefComercial {
    Q_OBJECT
public:
    TAbaPrefComissoes(QWidget* parent, TKxDataSource* ds);

    struct TPrioridade {
        int PkPrior = 0;
        QString Descricao;
        int Ordem = 0;
    };

    // The saved order of the set renumbered from 1, then the rules it lacks in key order.
    void MontaPrioridades(TKxConnection* connection, int chavePreferencia);
    // Rewrites the set's saved order inside the open transaction of `connection`.
    void GravaPrioridades(TKxConnection* connection, int chavePreferencia) const;
    void Limpa();
    const QVector<TPrioridade>& Prioridades() const { return m_prioridades; }
    // Moves the current row one place up (-1) or down (+1).
    void Move(int passo);
    void AtualizaBotoes();
    int LinhaAtual() const;
    void SetLinhaAtual(int linha);
    // PIS on revenue unchecked: its rate is zero and hidden.
    void AplicaPisFaturamento(bool clicado);

    TLabelDbCheckBox* ckbPisFaturamento;
    TLabelDBEdit* edtAlqPisFaturamento;
    TKxLocateCode* lcApropriacao;
    TKxLocateCode* lcCentroCusto;
    QTableWidget* grdPrioridades;
    QPushButton* btnSobe;
    QPushButton* btnDesce;

private:
    void MostraPrioridades();

    QVector<TPrioridade> m_prioridades;
};

class TAbaPrefFinanceiro final : public TAbaPrefComercial {
    Q_OBJECT
public:
    TAbaPrefFinanceiro(QWidget* parent, TKxDataSource* ds);
};

class TAbaPrefCompras final : public TAbaPrefComercial {
    Q_OBJECT
public:
    TAbaPrefCompras(QWidget* parent, TKxDataSource* ds);
};

class TAbaPrefVendas final : public TAbaPrefComercial {
    Q_OBJECT
public:
    TAbaPrefVendas(QWidget* parent, TKxDataSource* ds);
};

class TAbaPrefEstoque final : public TAbaPrefComercial {
    Q_OBJECT
public:
    TAbaPrefEstoque(QWidget* parent, TKxDataSource* ds);
};

class TAbaPrefOutros final : public TAbaPrefComercial {
    Q_OBJECT
public:
    TAbaPrefOutros(QWidget* parent, TKxDataSource* ds);
};

class TAbaPrefValidacao final : public TAbaPrefComercial {
    Q_OBJECT
public:
    TAbaPrefValidacao(QWidget* parent, TKxDataSource* ds);
};

// The print options; the layout lists are read each time the page is shown.
class TAbaPrefImpressao final : public TAbaPrefComercial {
    Q_OBJECT
public:
    TAbaPrefImpressao(QWidget* parent, TKxDataSource* ds);
    ~TAbaPrefImpressao() override;

    void CarregaListas();
    void EscolheLayoutRps();
    void EditaLayoutRps();

    TLabelDBEdit* edtLayoutRps;
    QPushButton* btnLayoutRps;
    QPushButton* btnEditarRps;

private:
    TLabelDBLookupCmb* ListaLayouts(QGroupBox* grupo, const char* coluna, const QString& caption,
                                    TKxDataSource* lista, const char* chave, const char* texto);

    class TListas;
    TListas* m_listas;
};
