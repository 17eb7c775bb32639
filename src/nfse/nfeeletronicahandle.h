#pragma once

#include <QDate>
#include <QString>

#include <memory>

class QVariant;
class TDMImpressaoFiscalPrint;
class TKxDataSet;
class TKxFormatText;
class TNFEEletronicaBufferHandle;

// The RPS batch file of a period for the city of São Paulo's layout: loads the
// period's service notes into the notes buffer (one row per printed service
// item), marks the notes that cannot go, writes the file and records the notes
// written as sent. The file and the recording stand together: the file takes
// its name only just before the recording commits, and is removed when the
// commit fails.
class TNFEEletronicaHandle final {
public:
    TNFEEletronicaHandle();
    ~TNFEEletronicaHandle();
    TNFEEletronicaHandle(const TNFEEletronicaHandle&) = delete;
    TNFEEletronicaHandle& operator=(const TNFEEletronicaHandle&) = delete;

    // --- settings of the sending screen
    int Empresa = 0;
    QDate DataInicial;
    QDate DataFinal;
    QString Serie;
    QString ArquivoRPS;
    bool DemonstraValorBruto = false;
    bool DemonstraValorLiquido = false;
    bool DemonstraSeuPedido = false;
    bool DemonstraEndereco = false;
    bool DemonstraTitulos = false;
    // The notes buffer (the screen's, not owned).
    TKxDataSet* Notas = nullptr;
    // Details written by the last file.
    int Registros = 0;

    // Loads and checks the notes buffer from the settings.
    void CarregaNotas();
    void ValidaNotas();
    // Writes the file and records the notes written, when the last load found any.
    void GeraArquivoRPS();

    // The company's service codes per product and CFOP.
    void CarregaCodigosServico();
    // The code of the product and CFOP, else of the product's first row, else
    // `padrao` (also when the code found is blank).
    QString CodigoServicoProduto(const QString& produto, const QString& cfop, const QString& padrao) const;

    // The file's layout: header REG_01, detail REG_02, trailer REG_09.
    static std::unique_ptr<TKxFormatText> LayoutRPS();
    void GravaArquivo(TKxFormatText* arquivo);

    // The address type of a street ("Rua", "AV", "Alameda"...; empty when none
    // is recognised) and the street without it.
    static QString TipoEndereco(const QString& endereco);
    static QString EnderecoSemTipo(const QString& endereco);

    // The retained-tax texts and amounts of a note (by its key).
    QString TextoIRDestacado(int pedidoNota) const;
    QString TextoIRRetido(int pedidoNota, double ir) const;
    QString TextoPis(int pedidoNota, double valor) const;
    QString TextoCofins(int pedidoNota, double valor) const;
    QString TextoCsll(int pedidoNota, double valor) const;
    double PisRetido(int pedidoNota, double valor) const;
    double CofinsRetido(int pedidoNota, double valor) const;
    double CsllRetido(int pedidoNota, double valor) const;

    // The count of the note's records already transmitted (0 when none).
    int QtdRPSTransmitido(double numero, const QString& serie) const;
    static int GetPkNotaEletronica(int pedidoNota);

    // --- Telling clients of their service note by e-mail

    // The kinds of notice: the issued NFS-e (any kind but 1) or the RPS document.
    static constexpr int NotificacaoNFSe = 0;
    static constexpr int NotificacaoRPS = 1;
    // The notes to notify, open, owned by the caller: for the RPS kind the
    // issued notes without an NFS-e, else those with one (filtered by the
    // NFS-e number too). A client key of 0 and empty numbers filter nothing.
    static std::unique_ptr<TKxDataSet> ConsultaNotificacao(int cliente, int tipo, const QString& numeroRps,
                                                           const QString& numeroNfse, const QDate& de,
                                                           const QDate& ate);
    // Mails the note's client and answers the log line. The NFS-e kind sends
    // the city's link (the registration given is replaced by the company's)
    // with the note's RPS print; the RPS kind sends the report LayoutRPS
    // names ("PK" the note; the registered RPS print when blank) as
    // "Doc_" + number + ".pdf". A client without e-mail, or a document no
    // PDF can be made of, is not mailed and the line says why; a mail failure
    // raises. The PDF never stays in the temporary folder.
    static QString EnviaEmailNotificacao(int pedidoNota, int tipo, bool copia, const QString& numero,
                                         const QString& codigoVerificacao, const QString& inscricao);
    // The note of that key printed into the RPS print through the company's
    // matrix layout (LayoutMatricPedVenda).
    static void CarregaRPS(TDMImpressaoFiscalPrint& modulo, const QVariant& nota);
    // The bodies, lines separated by CR LF.
    static QString CorpoNotificacaoRPS(const QString& numero, const QString& empresa, const QString& cnpj,
                                       const QString& valor);
    static const QString MsgEnviado;      // "E-mail enviado com sucesso para: "
    static const QString MsgSemEmail;     // "Não Enviado: Endereço de e-mail não definido para: "

    // The texts of the checks.
    static const QString MsgInscricaoInvalida;
    static const QString MsgRpsCancelada;

private:
    bool CodigoServicoUnico() const;
    double TotalLiquidoNota() const;
    void GravaNotaEletronica();
    QString Discriminacao(int primeiraLinha, int ultimaLinha);
    bool DispensarAcumPCC() const;
    bool DispensarAcumIR() const;

    std::unique_ptr<TKxDataSet> m_notasQuery;
    std::unique_ptr<TKxDataSet> m_itens;
    std::unique_ptr<TKxDataSet> m_mensagens;
    std::unique_ptr<TKxDataSet> m_seuPedido;
    std::unique_ptr<TKxDataSet> m_codigosServico;
    std::unique_ptr<TKxDataSet> m_titulos;
    std::unique_ptr<TNFEEletronicaBufferHandle> m_buffer;
    bool m_itensCarregados = false;
};
