#pragma once

#include <QDate>
#include <QString>

#include <memory>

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
