#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

#include <QHash>
#include <QSet>
#include <QVariant>

#include <functional>

class QLabel;
class QPushButton;
class TfraGrupoLoteRegistroImagens;
class TfrmBuscaVendedor;
class TKxDBEdit;
class TKxDBMemo;
class TKxLocateCode;

// The registrations (serial numbers) of a lot group: sequences generated
// from a prefix, numbers checked against every lot group of the same product
// group (the rows not saved yet included), sellers handed out in a run, the
// registrations still in stock deleted at once, and the available and used
// counts. A registration that left the stock is neither edited nor deleted;
// its attachments still are.
class TfraGrupoLoteRegistro final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    static constexpr int StatusEmEstoque = 1;
    static constexpr int StatusForaDoEstoque = 2;

    explicit TfraGrupoLoteRegistro(QWidget* owner = nullptr);
    ~TfraGrupoLoteRegistro() override;

    // The key of the lot group on the screen.
    qint64 GrupoLote = 0;
    int Disponiveis() const { return m_disponiveis; }
    int Utilizados() const { return m_utilizados; }
    bool PodeEditar() const { return m_podeEditar; }

    void ToolNavigatorBeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigatorAfterManagerRec(int operation, bool erroTrans) override;

    // Refuses (after telling the user, focus on the number) a number another
    // registration of the product group already has.
    void ConfereDuplicado(const QString& registro);
    // Appends prefix + each number from inicial to final; a number taken stops
    // the run, the rows appended before it stay.
    void GeraSequencia(const QString& sigla, const QString& inicial, const QString& final);
    // "Excluir Não Utilizados": every registration still in stock, deleted
    // and written at once after the user confirms.
    void ExcluirNaoUtilizados();
    // The current row holds the chosen seller; it goes to the rows after it
    // with no seller and still usable, until quantidade rows have it. The
    // current row gets anterior back when it had a seller or left the stock.
    void AtribuiVendedor(const QVariant& anterior, int quantidade);
    // The labels of available and used registrations.
    void ContaRegistros();

    void btnGeraSeqClick();
    void btnAtribuirClick();

    // The dialogs, replaceable so that a test answers them: the sequence's
    // prefix and bounds (false when given up), and the seller search (true on OK).
    static std::function<bool(QString& sigla, QString& inicial, QString& final)> PedeSequencia;
    static std::function<bool(TfrmBuscaVendedor& busca)> ExecutaBuscaVendedor;
    // Told whenever the rows' state changes (the screen enables its fields by it).
    std::function<void()> AoMudarEstado;

    QWidget* pnEdicao;
    TKxDBEdit* Registro;
    TKxDBEdit* Descricao;
    TKxLocateCode* fk_ProdutoLoteRegistroStatus;
    TKxDBEdit* DataGarantia;
    TKxLocateCode* FK_VENDEDOR;
    TKxDBMemo* OBSERVACAO;
    QLabel* lbDisponiveis;
    QLabel* lbUtilizados;
    QPushButton* btnExcluir;
    QPushButton* btnGeraSeq;
    QPushButton* btnAtribuir;
    QPushButton* BtnContaReg;
    TfraGrupoLoteRegistroImagens* fraImagens;

protected:
    void AfterSetBusiness() override;

private:
    void AtualizaPainel();
    qint64 GrupoProduto() const;
    qint64 ChaveAtual() const;
    // The numbers of the other rows of this lot group, as they stand in memory.
    QSet<QString> RegistrosEmMemoria(bool excetoAtual) const;
    void Duplicado(const QString& registro);
    QString NomeVendedor(const QVariant& chave);

    int m_disponiveis = 0;
    int m_utilizados = 0;
    bool m_podeEditar = false;
    QHash<qint64, QString> m_nomes;
};
