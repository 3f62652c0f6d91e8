/*
 * Turns the raw text of an Oracle error into Portuguese text for the user. A caller first takes
 * the code out of the text with findOracleCode. It then looks the number up in the catalogue, cuts
 * the message out with userErrorText if the error is user-defined, or falls back on
 * unknownErrorMessage. The functions share no mutable state, and the one order that matters is
 * that userErrorText needs the result of findOracleCode for the same text.
 */
#include "plantdb/error_catalog.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace plantdb {

namespace {

// Sorted by code with no code twice; keep both when adding an entry. Different codes may share a
// text, as 1830 and 1858 do. No entry lies in 20000 to 20999, because those errors bring their own
// message.
constexpr std::array kCatalog{
    ErrorMessage{1, "Registro já cadastrado. Verifique os dados informados."},
    ErrorMessage{54,
                 "O registro está sendo alterado por outro usuário. Tente novamente em "
                 "alguns instantes."},
    ErrorMessage{60, "Conflito entre operações simultâneas. Repita a operação."},
    ErrorMessage{904,
                 "A consulta faz referência a um campo inexistente. Informe o suporte "
                 "técnico."},
    ErrorMessage{942, "Tabela inexistente ou sem permissão de acesso. Informe o suporte técnico."},
    ErrorMessage{1013, "Operação cancelada pelo usuário."},
    ErrorMessage{1017, "Usuário ou senha inválidos."},
    ErrorMessage{1031, "Privilégios insuficientes para executar esta operação."},
    ErrorMessage{1400, "Campo obrigatório não informado."},
    ErrorMessage{1403, "Nenhum registro encontrado."},
    ErrorMessage{1407, "Campo obrigatório não pode ficar em branco."},
    ErrorMessage{1422, "A consulta retornou mais de um registro quando apenas um era esperado."},
    ErrorMessage{1438, "Valor numérico maior que o permitido para o campo."},
    ErrorMessage{1476, "Divisão por zero."},
    ErrorMessage{1722, "Número inválido."},
    ErrorMessage{1830, "Data em formato inválido."},
    ErrorMessage{1843, "Mês inválido na data informada."},
    ErrorMessage{1847, "Dia do mês inválido na data informada."},
    ErrorMessage{1858, "Data em formato inválido."},
    ErrorMessage{1861, "A data não corresponde ao formato esperado."},
    ErrorMessage{1924, "Permissão de acesso ao sistema não concedida a este usuário."},
    ErrorMessage{1979, "Senha de acesso ao sistema inválida. Informe o suporte técnico."},
    ErrorMessage{2291, "Registro relacionado não encontrado."},
    ErrorMessage{2292, "O registro não pode ser excluído porque possui registros dependentes."},
    ErrorMessage{3113,
                 "A conexão com o banco de dados foi perdida. Feche o sistema e entre "
                 "novamente."},
    ErrorMessage{3114, "Sem conexão com o banco de dados. Feche o sistema e entre novamente."},
    ErrorMessage{6502, "Valor inválido ou maior que o permitido."},
    ErrorMessage{12899, "Texto maior que o tamanho permitido para o campo."},
    ErrorMessage{28000, "Usuário bloqueado. Informe o administrador do sistema."},
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// The span points into a constant with static lifetime, so callers may keep it.
std::span<const ErrorMessage> errorCatalog() { return kCatalog; }

// In "ORA-123: ORA-01017: x" the first hit has three digits and is skipped; the second gives code
// 1017 and end 18.
std::optional<OracleCode> findOracleCode(std::string_view text) {
    for (std::size_t at = text.find("ORA-"); at != std::string_view::npos;
         at = text.find("ORA-", at + 1)) {
        const std::size_t digits = at + 4;
        std::size_t end = digits;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        // A longer run of digits is rejected, not cut to five. The fixed length also keeps the sum
        // below within an int.
        if (end - digits != 5) continue;
        int code = 0;
        for (std::size_t i = digits; i < end; ++i) code = code * 10 + (text[i] - '0');
        return OracleCode{code, end};
    }
    return std::nullopt;
}

std::string userErrorText(std::string_view text, const OracleCode& code) {
    // The offset is valid only for the text that the code was found in.
    std::size_t begin = code.end;
    if (begin < text.size() && text[begin] == ':') ++begin;
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    // The search runs on a slice, so its offsets count from begin. The 9 is the length of "ORA-"
    // plus five digits. For "ORA-20001: A ORA-06512: B", begin is 10 and next->end is 12, so end
    // becomes 13 and " A " is left to trim.
    if (const auto next = findOracleCode(text.substr(begin, end - begin))) {
        end = begin + next->end - 9;  // back to the "ORA-" of the next code
    }
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string unknownErrorMessage(std::optional<int> code) {
    if (!code) return "Ocorreu um erro no banco de dados. Informe o suporte técnico.";
    // The text takes at most 80 bytes even with the widest int, so nothing is cut off. Count again
    // when changing the wording: accented letters take two bytes in UTF-8.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer,
                  "Ocorreu um erro no banco de dados (ORA-%05d). Informe o suporte técnico.",
                  *code);
    return buffer;
}

}  // namespace plantdb
