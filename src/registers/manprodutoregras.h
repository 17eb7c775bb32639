#pragma once

#include "kxvalues.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

class TKxClientDataSet;
class TKxConnection;

// The tabs a refused product save brings forward.
enum class TAbaProduto { Nenhuma, Informacoes, Fiscal };

// One refusal of the product save: the rule's number in screen order, the
// column it concerns, the tab it brings forward and the message. A blank
// field is told with the standard blank-field box (Caption holds the field's
// caption); any other refusal with the plain message box (Texto).
struct TFalhaProduto {
    QString Regra;
    QString Campo;
    TAbaProduto Aba = TAbaProduto::Nenhuma;
    bool CampoEmBranco = false;
    QString Caption;
    QString Texto;
};

// A component row of a product's structure as the quantity and cost rules read it.
struct TLinhaEstrutura {
    QString Componente;
    TKxDecimal Quantidade;
    TKxDecimal Perda;
    TKxDecimal CustoUnit;
};

// A stock-place row of the product being edited: its company and whether it is
// marked as the default place.
struct TLinhaLocalEstoque {
    int Empresa = 0;
    bool Padrao = false;
};

// The rules of the product register that need no screen: the save's checks,
// the automatic code, the structure's quantity, cost and cycle checks, the
// default stock place, the picture's file and the structure import.
class TManProdutoRegras final {
public:
    TManProdutoRegras() = delete;

    // --- product save
    // Runs the checks of the product row in screen order and answers the first
    // refusal. Along the way an empty long description takes the short one and
    // empty purchase and sale units take the stock unit; a barcode another
    // product already uses is only a warning (added to `avisos`). With `campo`
    // only the rules of that column run. `grupoOriginal` is the inventory group
    // the row had when its edit began; a changed group of a product with
    // average-cost rows in `empresa` is put back and refused.
    static std::optional<TFalhaProduto> ValidaProduto(TKxConnection* connection, TKxClientDataSet* produto,
                                                      bool inserindo, const QString& grupoOriginal, int empresa,
                                                      QStringList* avisos = nullptr, const QString& campo = {});

    // The next automatic code: the greatest code registered on the latest
    // registration date plus one, stepping on past numbers already used; empty
    // when that code is not a number (or no product exists yet).
    static QString ProximoCodigo(TKxConnection* connection);

    // Captions of the ten product filters: "Filtro1" to "Filtro10", replaced
    // by the description of the filter kinds 11 to 20 that are registered.
    static QStringList LegendasFiltros(TKxConnection* connection);

    // --- structure
    // The quantity of a row from the component's weight or measures. Empty
    // when nothing can be computed: `semMedidas` then tells whether the
    // reason is that the component has no standard measure.
    struct TMedidas {
        TKxDecimal PesoLiquido;
        TKxDecimal Comprimento, Largura, Altura;
    };
    static std::optional<TKxDecimal> QuantidadePorMedidas(const TMedidas& componente, const TKxDecimal& pecas,
                                                          const TMedidas& linha, bool* semMedidas = nullptr);
    // The cost of a row: average cost × quantity, plus the loss percentage.
    static TKxDecimal CustoLinha(const TKxDecimal& custoMedio, const TKxDecimal& quantidade, const TKxDecimal& perda);
    // The structure's total: each row's cost (the average cost given by
    // `custoMedio` for its component when `usarCustoMedio`, else its own
    // CustoUnit) with its loss.
    static TKxDecimal CustoTotal(const QVector<TLinhaEstrutura>& linhas, bool usarCustoMedio,
                                 const std::function<TKxDecimal(const QString&)>& custoMedio);
    // The first component of `componentes` that would make the structure of
    // `produto` contain the product itself (directly or through the stored
    // structures of its components): the refusal naming it, or empty.
    static std::optional<QString> CicloEstrutura(TKxConnection* connection, const QString& produto,
                                                 const QStringList& componentes);

    // --- stock places
    // How many rows of `empresa` are marked default, over the rows given
    // (stored and unsaved ones, the row being edited left out by the caller).
    static int ContaLocaisPadrao(const QVector<TLinhaLocalEstoque>& outrasLinhas, int empresa);
    // Inside the caller's transaction: when the product has no stock place and
    // the company has one, its first place becomes the product's default
    // active place there. Whether a row was added.
    static bool IncluiLocalPadrao(TKxConnection* connection, const QString& produto, int empresa);

    // --- picture
    // The folder of the product pictures: the configured folder cut after its
    // last separator, followed by "ProdutoImgs".
    static QString PastaImagens(const QString& diretorioConfigurado);
    // The file a product's picture is copied to: inside `pasta`, named after
    // the code with every character but letters, digits, "-" and "_" replaced
    // by "_", with the chosen file's extension (letters and digits only).
    // Refused ("-" message) when it would fall outside the folder.
    static QString ArquivoImagem(const QString& pasta, const QString& codigo, const QString& arquivoEscolhido);
    // Whether the file exists and is a picture by its extension and its content.
    static bool EhImagem(const QString& arquivo);

    // The hand-over of a saved product (kind 50) and of its structure rows
    // (kind 40) to the outside interchange: installed at start by the area
    // that owns the interchange; nothing is handed over while none is.
    using TExportacao =
        std::function<void(const QString& raiz, const QStringList& nomes, const QStringList& valores, int tipo)>;
    static TExportacao Exporta;

    // --- structure import
    // The rows of the first worksheet of an .xlsx file or of a .csv file (";"
    // or "," separated), each as its cells' texts. Refused ("-" message) when
    // the file cannot be read.
    static QVector<QStringList> LePlanilha(const QString& arquivo);
    // The product a cell names: the code as typed (trimmed), else its digits
    // only; empty when neither is registered.
    static QString LocalizaProdutoImportado(TKxConnection* connection, const QString& celula);
};
